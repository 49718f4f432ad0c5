// SPDX-License-Identifier: MIT
// What a value change costs on screen: the numeric label (composed off screen and painted at
// once) beside a stock QLabel that changes its text and repaints, and one locked step of the
// colour mixer with every synchronous redraw of its cascade beside its floor, the same
// rectangles filled once and flushed once.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another, so that the same
// program measures the real X platform under xvfb-run.
#include "app/AboutBox.h"
#include "app/mainfrm.h"
#include "numlab/NumLab.h"
#include "widgets/Application.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

QFont labelFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

void NumLabValueChange(benchmark::State &state)
{
    TNumLab label;
    label.resize(160, 24);
    label.setFont(labelFont());
    label.setLeftText(QStringLiteral("Red"));
    label.setRightText(QStringLiteral("%"));
    label.setLeftSpace(50);
    label.setLabelWidth(60);
    label.setPrecision(0);
    label.show();
    QApplication::processEvents();
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 256;
        label.setValue(double(position) / 255 * 100);
    }
}
BENCHMARK(NumLabValueChange);

void QLabelTextChange(benchmark::State &state)
{
    QLabel label;
    label.resize(160, 24);
    label.setFont(labelFont());
    label.setAlignment(Qt::AlignCenter);
    label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label.show();
    QApplication::processEvents();
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 256;
        label.setText(QString::number(qRound(double(position) / 255 * 100)));
        label.repaint();
    }
}
BENCHMARK(QLabelTextChange);

// Shown and on screen: on a real display the window is mapped some time after show().
bool waitUntilExposed(QWidget &window)
{
    QElapsedTimer clock;
    clock.start();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        if (clock.elapsed() > 10000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QApplication::processEvents();
    return true;
}

void LockedScrollStep(benchmark::State &state)
{
    TForm1 form;
    TFrmAbout about;
    form.FrmAbout = &about;
    // The About box comes up first, modally; close it as soon as its loop runs.
    QTimer::singleShot(0, &about, &QDialog::close);
    form.show();
    if (!waitUntilExposed(form)) {
        state.SkipWithError("the window never reached the screen");
        return;
    }
    form.CBoxGray->setChecked(true);
    QApplication::processEvents();
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 256;
        form.SBarRed->setValue(position);
    }
    state.counters["steps/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LockedScrollStep);

// One rectangle of the floor: an opaque fill that changes with every step.
class Fill : public QWidget
{
public:
    using QWidget::QWidget;
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }
};

// What a locked step cannot go below: the rectangles that change in one (the mix panel, the
// three channel panels, the six labels and the code field, placed as in the main window)
// each painted once with a plain fill, and the window flushed once. With `withBars` the three
// stock scroll bars that move in a step are painted once too, so the cost of the toolkit's
// own scroll-bar drawing shows on its own.
void lockedStepFloor(benchmark::State &state, bool withBars)
{
    TForm1 layout; // only read for the rectangles
    QWidget window;
    window.setFixedSize(layout.size());
    std::vector<Fill *> fills;
    const QList<QWidget *> displays = {layout.PnlTintara, layout.PnlRed,    layout.PnlGreen,
                                       layout.PnlBlue,    layout.NLabRed,   layout.NLabGreen,
                                       layout.NLabBlue,   layout.NLabHexR,  layout.NLabHexG,
                                       layout.NLabHexB,   layout.EdHtmlCode};
    for (QWidget *display : displays) {
        auto *fill = new Fill(&window);
        fill->setAttribute(Qt::WA_OpaquePaintEvent);
        fill->setGeometry(display->geometry());
        fills.push_back(fill);
    }
    std::vector<QScrollBar *> bars;
    if (withBars) {
        for (QScrollBar *like : {static_cast<QScrollBar *>(layout.SBarRed),
                                 static_cast<QScrollBar *>(layout.SBarGreen),
                                 static_cast<QScrollBar *>(layout.SBarBlue)}) {
            auto *bar = new QScrollBar(Qt::Horizontal, &window);
            bar->setRange(0, 255);
            bar->setPageStep(1);
            bar->setGeometry(like->geometry());
            bars.push_back(bar);
        }
    }
    window.show();
    if (!waitUntilExposed(window)) {
        state.SkipWithError("the window never reached the screen");
        return;
    }
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 256;
        for (Fill *fill : fills) {
            fill->colour = QColor(position, position, position);
            fill->update();
        }
        for (QScrollBar *bar : bars) {
            bar->setValue(position);
        }
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(&window, &request);
    }
    state.counters["steps/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void LockedScrollStepFloor(benchmark::State &state)
{
    lockedStepFloor(state, false);
}
BENCHMARK(LockedScrollStepFloor);

void LockedScrollStepFloorWithBars(benchmark::State &state)
{
    lockedStepFloor(state, true);
}
BENCHMARK(LockedScrollStepFloorWithBars);

// The console's table, and at its end the locked step's time beside the floor with three stock
// bars, the one it is held to (median real time of the repetitions).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With repetitions reported as aggregates only, the median is all there is.
            if (run.run_type == Run::RT_Iteration) {
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double step = median("LockedScrollStep");
        const double floor = median("LockedScrollStepFloorWithBars");
        if (step > 0 && floor > 0) {
            std::printf("LockedScrollStep / LockedScrollStepFloorWithBars: %.2f\n", step / floor);
        }
    }

private:
    double median(const std::string &name)
    {
        if (const auto aggregate = m_medians.find(name); aggregate != m_medians.end()) {
            return aggregate->second;
        }
        std::vector<double> &times = m_times[name];
        if (times.empty()) {
            return 0;
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    platform::Application application(argc, argv);
    benchmark::AddCustomContext("platform", QGuiApplication::platformName().toStdString());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
