// SPDX-License-Identifier: MIT
#include "UrlLab.h"

#include "VantixError.h"
#include "core/Local8Bit.h"
#include "widgets/Application.h"
#include "widgets/Shell.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>

namespace {

QString componentMessage(const QString &name, const QString &reason)
{
    return QStringLiteral("Component \"%1\": %2").arg(name, reason);
}

QString cannotStart(int result)
{
    return QStringLiteral("Cannot start executable (errnum=%1)").arg(result);
}

// The Windows shell's rule: above 32 is success, and so is -1.
bool isShellFailure(int result)
{
    return result <= 32 && result != -1;
}

QString withoutSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return text.mid(first, last - first);
}

bool isWebAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

// The extension runs from the last '.' to the end, unless a separator follows that '.'.
bool hasExeExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    const QString extension = path.mid(dot);
    for (const QChar separator : {u'\\', u':', u'/'}) {
        if (extension.contains(separator)) {
            return false;
        }
    }
    return extension.compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0;
}

bool isExecutableTarget(const QString &path)
{
    return hasExeExtension(path) || platform::isExecutableFile(path);
}

// Shows the busy cursor on the label for as long as it lives, then puts the label's own back;
// the label may be gone by then, since pending events run while the cursor shows.
class BusyCursor
{
public:
    explicit BusyCursor(QWidget *widget)
        : m_widget(widget), m_hadCursor(widget->testAttribute(Qt::WA_SetCursor)),
          m_previous(widget->cursor())
    {
        widget->setCursor(Qt::BusyCursor);
    }
    ~BusyCursor()
    {
        if (m_widget.isNull()) {
            return;
        }
        if (m_hadCursor) {
            m_widget->setCursor(m_previous);
        } else {
            m_widget->unsetCursor();
        }
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_hadCursor;
    QCursor m_previous;
};

} // namespace

TUrlLab::TUrlLab(QWidget *parent)
    : QLabel(parent), m_fontActive(font()),
      m_fontActiveColor(palette().color(QPalette::WindowText)), m_normalFont(QApplication::font()),
      m_normalColor(QApplication::palette().color(QPalette::WindowText))
{
    // Plain text: an '&' in the caption is shown as it is, never as an accelerator.
    setTextFormat(Qt::PlainText);
}

void TUrlLab::setFontActive(const QFont &font)
{
    m_fontActive = font;
    repaintIfVisible();
}

void TUrlLab::setFontActiveColor(const QColor &color)
{
    m_fontActiveColor = color;
    repaintIfVisible();
}

void TUrlLab::setUrl(const QString &url)
{
    const QString stored = withoutSpaces(url);
    if (stored == m_url) {
        return;
    }
    m_url = stored;
    repaintIfVisible();
}

void TUrlLab::setTaskParams(const QString &params)
{
    const QString stored = withoutSpaces(params);
    if (stored == m_taskParams) {
        return;
    }
    m_taskParams = stored;
    repaintIfVisible();
}

void TUrlLab::Loaded()
{
    m_normalFont = font();
    m_normalColor = palette().color(QPalette::WindowText);
}

void TUrlLab::Click()
{
    if (isWebAddress(m_url)) {
        const QPointer<TUrlLab> self(this);
        openWebAddress();
        if (self.isNull()) {
            return;
        }
    } else if (!m_url.isEmpty()) {
        startExecutable();
    }
    Q_EMIT OnClick(this);
}

void TUrlLab::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    Q_EMIT OnMouseEnter(this);
    if (isEnabled()) {
        showFont(m_fontActive, m_fontActiveColor);
    }
}

void TUrlLab::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    Q_EMIT OnMouseLeave(this);
    if (isEnabled()) {
        showFont(m_normalFont, m_normalColor);
    }
}

void TUrlLab::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        // Taken, so that the release comes back here and not to the parent.
        event->accept();
    }
}

void TUrlLab::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    event->accept();
    if (click) {
        platform::runGuarded([this] { Click(); });
    }
}

// The second press of a double click is no new click: the target opens once.
void TUrlLab::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_leftPressed = false;
    event->accept();
}

void TUrlLab::showFont(const QFont &font, const QColor &color)
{
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TUrlLab::repaintIfVisible()
{
    if (isVisible()) {
        repaint();
    }
}

// A desktop that cannot open the address is reported as an executable that cannot start
// is; one that says so only later is reported from the event loop.
void TUrlLab::openWebAddress()
{
    // Pending events may delete this label, so nothing of it is touched after they ran.
    const QString target = m_url;
    const QString name = objectName();
    int result = 0;
    {
        const BusyCursor busy(this);
        QCoreApplication::processEvents();
        result = platform::ShellExecute(QString(), target, QString(), [name](int late) {
            platform::Application::showError(componentMessage(name, cannotStart(late)));
        });
    }
    if (isShellFailure(result)) {
        throw EVantixURLLabError(
            platform::toLocal8Bit(componentMessage(name, cannotStart(result))));
    }
}

void TUrlLab::startExecutable()
{
    if (!isExecutableTarget(m_url)) {
        fail(QStringLiteral("URL of URLLab is invalid"));
    }
    const int result = platform::ShellExecute(QStringLiteral("open"), m_url, m_taskParams);
    if (isShellFailure(result)) {
        fail(cannotStart(result));
    }
}

void TUrlLab::fail(const QString &reason) const
{
    throw EVantixURLLabError(platform::toLocal8Bit(componentMessage(objectName(), reason)));
}
