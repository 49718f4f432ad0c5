// SPDX-License-Identifier: MIT
#pragma once

#include "core/Alignment.h"
#include "numlab/Display.h"
#include "widgets/Color.h"
#include "widgets/TextShapes.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QImage;
namespace platform {
class Canvas;
}

// A framed numeric output field with an optional caption on its left and a unit text on its
// right. Every setter that changes something redraws at once, so a value shown is never
// stale, and the label is composed off screen so a redraw never shows half a label.
class TNumLab : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(platform::TAlignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(quint32 ColorLabBakG READ colorLabBakG WRITE setColorLabBakG)
    Q_PROPERTY(quint32 ColorLabText READ colorLabText WRITE setColorLabText)
    Q_PROPERTY(quint32 ColorOutBakG READ colorOutBakG WRITE setColorOutBakG)
    Q_PROPERTY(quint32 ColorOutText READ colorOutText WRITE setColorOutText)
    Q_PROPERTY(numlab::TColorScheme ColorScheme READ colorScheme WRITE setColorScheme)
    Q_PROPERTY(bool Comma READ comma WRITE setComma)
    Q_PROPERTY(numlab::TDisplay DisplayType READ displayType WRITE setDisplayType)
    Q_PROPERTY(QString DTFormat READ dtFormat WRITE setDTFormat)
    Q_PROPERTY(bool Empty READ empty WRITE setEmpty)
    Q_PROPERTY(bool Enabled READ labelEnabled WRITE setLabelEnabled)
    Q_PROPERTY(bool ForcePlusSign READ forcePlusSign WRITE setForcePlusSign)
    Q_PROPERTY(numlab::TFrameStyle FrameStyle READ frameStyle WRITE setFrameStyle)
    Q_PROPERTY(int LabelWidth READ labelWidth WRITE setLabelWidth)
    Q_PROPERTY(int LeftSpace READ leftSpace WRITE setLeftSpace)
    Q_PROPERTY(QString LeftText READ leftText WRITE setLeftText)
    Q_PROPERTY(
        platform::TAlignment LeftTextAlignment READ leftTextAlignment WRITE setLeftTextAlignment)
    Q_PROPERTY(QString OverflowIndicator READ overflowIndicator WRITE setOverflowIndicator)
    Q_PROPERTY(int Precision READ precision WRITE setPrecision)
    Q_PROPERTY(QString RightText READ rightText WRITE setRightText)
    Q_PROPERTY(
        platform::TAlignment RightTextAlignment READ rightTextAlignment WRITE setRightTextAlignment)
    Q_PROPERTY(QString StateText READ stateText WRITE setStateText)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(int MouseArea READ mouseArea)

public:
    // May replace the finished display text before it is measured and drawn.
    using TBeforeDisplayEvent = std::function<void(TNumLab *Sender, QString &Text)>;

    explicit TNumLab(QWidget *parent = nullptr);

    platform::TAlignment alignment() const { return m_settings.alignment; }
    platform::TColor colorLabBakG() const { return m_settings.colorLabBakG; }
    platform::TColor colorLabText() const { return m_settings.colorLabText; }
    platform::TColor colorOutBakG() const { return m_settings.colorOutBakG; }
    platform::TColor colorOutText() const { return m_settings.colorOutText; }
    numlab::TColorScheme colorScheme() const { return m_settings.colorScheme; }
    bool comma() const { return m_comma; }
    numlab::TDisplay displayType() const { return m_settings.displayType; }
    QString dtFormat() const { return m_dtFormat; }
    bool empty() const { return m_settings.empty; }
    bool labelEnabled() const { return m_enabled; }
    bool forcePlusSign() const { return m_forcePlusSign; }
    numlab::TFrameStyle frameStyle() const { return m_settings.frameStyle; }
    int labelWidth() const { return m_settings.labelWidth; }
    int leftSpace() const { return m_settings.leftSpace; }
    QString leftText() const { return m_settings.leftText; }
    platform::TAlignment leftTextAlignment() const { return m_settings.leftTextAlignment; }
    QString overflowIndicator() const { return m_settings.overflowIndicator; }
    int precision() const { return m_settings.precision; }
    QString rightText() const { return m_settings.rightText; }
    platform::TAlignment rightTextAlignment() const { return m_settings.rightTextAlignment; }
    QString stateText() const { return m_settings.stateText; }
    bool transparent() const { return m_settings.transparent; }
    double value() const { return m_settings.value; }
    int mouseArea() const { return m_mouseArea; }
    platform::TColor shadowColor() const { return m_settings.shadowColor; }
    platform::TColor highlightColor() const { return m_settings.highlightColor; }
    const TBeforeDisplayEvent &onBeforeDisplay() const { return m_onBeforeDisplay; }

    void setAlignment(platform::TAlignment alignment);
    void setColorLabBakG(platform::TColor color);
    void setColorLabText(platform::TColor color);
    void setColorOutBakG(platform::TColor color);
    void setColorOutText(platform::TColor color);
    void setColorScheme(numlab::TColorScheme scheme);
    void setComma(bool comma);
    void setDisplayType(numlab::TDisplay type);
    void setDTFormat(const QString &format);
    void setEmpty(bool empty);
    void setLabelEnabled(bool enabled);
    void setForcePlusSign(bool force);
    void setFrameStyle(numlab::TFrameStyle style);
    void setLabelWidth(int width);
    void setLeftSpace(int space);
    void setLeftText(const QString &text);
    void setLeftTextAlignment(platform::TAlignment alignment);
    void setOverflowIndicator(const QString &text);
    void setPrecision(int precision);
    void setRightText(const QString &text);
    void setRightTextAlignment(platform::TAlignment alignment);
    void setStateText(const QString &text);
    void setTransparent(bool transparent);
    void setValue(double value); // NaN is refused: it has no place on a display
    void setOnBeforeDisplay(TBeforeDisplayEvent handler);

    // Copies the display settings of another label (its Settings; not the font, the position
    // or the size), then redraws.
    void Assign(const QObject *Source);
    void AssignTo(QObject *Dest) const;

    // Redraws the label now.
    void Paint();

    // The text for the output field, measured with `metrics`; nothing when Empty.
    std::optional<QString> BuildDisplayText(const QFontMetrics &metrics);

    // The whole label as the off-screen bitmap composes it, before it meets the screen; at a
    // device pixel ratio above 1 in device pixels, with that ratio set on the picture.
    const QImage &composeBitmap();

    QSize sizeHint() const override;

Q_SIGNALS:
    void OnMouseMove(TNumLab *Sender, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

private:
    template <typename T> void change(T &member, const T &value);
    void applyTransparency();
    void drawField(platform::Canvas &canvas, int h);
    void composeFrame(qreal ratio);
    // The text for the output field before it is measured; nothing when Empty.
    std::optional<QString> unmeasuredDisplayText();
    bool fitsField(int textWidth) const;
    QPalette drawingPalette() const;
    int textTop(const platform::Canvas &canvas) const;

    // What Assign copies from another label. Comma, ForcePlusSign, Enabled, DTFormat, the hook
    // and the mouse area stay the label's own.
    struct Settings
    {
        int leftSpace = 35;
        bool empty = false;
        int labelWidth = 80;
        int precision = 2;
        QString leftText;
        QString rightText;
        numlab::TFrameStyle frameStyle = numlab::fsLowered;
        platform::TAlignment alignment = platform::taCenter;
        platform::TAlignment rightTextAlignment = platform::taLeftJustify;
        platform::TAlignment leftTextAlignment = platform::taRightJustify;
        QString overflowIndicator = QStringLiteral("*********");
        double value = 0.0;
        QString stateText = QStringLiteral("undefined");
        bool transparent = false;
        platform::TColor colorLabBakG = platform::clBtnFace;
        platform::TColor colorLabText = platform::clBlack;
        platform::TColor colorOutBakG = platform::clBtnFace;
        platform::TColor colorOutText = platform::clBlack;
        platform::TColor darkColor = platform::clBlack;
        platform::TColor shadowColor = platform::clGray;
        platform::TColor highlightColor = platform::clWhite;
        numlab::TColorScheme colorScheme = numlab::csBWG;
        numlab::TDisplay displayType = numlab::dtFixP;
    };
    Settings m_settings;
    bool m_comma = false;
    bool m_forcePlusSign = false;
    int m_mouseArea = 0;
    bool m_enabled = true;
    QString m_dtFormat = QStringLiteral("mmm-dd, yyyy");
    TBeforeDisplayEvent m_onBeforeDisplay;

    platform::TextShapes m_shapes; // the display texts, shaped once
    QImage m_frame;                // the label without its display text; null when settings changed
    QImage m_bitmap;               // the off-screen bitmap, kept so that a redraw allocates nothing
    bool m_composed = false;       // m_bitmap holds a redraw that has yet to reach the screen
};
