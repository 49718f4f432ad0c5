// SPDX-License-Identifier: MIT
#include "NumLab.h"

#include "core/Exception.h"
#include "core/Local8Bit.h"
#include "core/PropertyStore.h"
#include "numlab/RawText.h"
#include "widgets/Application.h"
#include "widgets/Canvas.h"
#include "widgets/RepaintBatch.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QtMath>
#include <cmath>
#include <cstring>
#include <utility>

using platform::Canvas;
using platform::TColor;

namespace {

// The probe whose height places every text: tall capitals, descenders and accents.
const QString kHeightProbe = QStringLiteral("(8g]}\u00DC\u00C4\u00A7");

// Display types whose text is a number that takes the decimal comma and the plus sign.
bool takesNumberDecoration(numlab::TDisplay type)
{
    // Hex, date-time, state and binary texts are left as they are; every other type, octal and the
    // degree types included, gets the decimal-separator choice and the optional plus sign.
    switch (type) {
    case numlab::dtHex:
    case numlab::dtDateTime:
    case numlab::dtState:
    case numlab::dtBin:
        return false;
    default:
        return true;
    }
}

// Where a side caption starts, in label pixels. composeFrame draws at x when the label is enabled,
// and at both xWhite and x when it is disabled.
struct TextPlace
{
    int x;      // the text itself
    int xWhite; // the white copy of an engraved (disabled) text
};

// Places the left caption inside the strip 0..leftSpace. For example, with leftSpace 60 and a
// caption 20 wide, right-justified gives x 35 (xWhite 36) and centred gives x 20 (xWhite 21).
// Left-justified is always 7, whatever the width.
TextPlace leftTextPlace(platform::TAlignment alignment, int leftSpace, int width)
{
    switch (alignment) {
    case platform::taLeftJustify:
        return {7, 8};
    case platform::taRightJustify:
        return {leftSpace - width - 5, leftSpace - width - 4};
    case platform::taCenter:
        break;
    }
    return {(leftSpace - width) / 2, (leftSpace - width) / 2 + 1};
}

// Places the right caption between fieldRight and the control's right edge. For example, with
// fieldRight 110, width 160 and a caption 20 wide, centred gives (160-110-20)/2+110+1 = 126 and
// right-justified gives 134 (xWhite 133).
TextPlace rightTextPlace(platform::TAlignment alignment, int fieldRight, int controlWidth,
                         int width)
{
    switch (alignment) {
    case platform::taLeftJustify:
        return {fieldRight + 7, fieldRight + 8};
    case platform::taRightJustify:
        // The engraved copy sits one pixel left of the grey one here, not right.
        return {controlWidth - width - 6, controlWidth - width - 7};
    case platform::taCenter:
        break;
    }
    const int x = (controlWidth - fieldRight - width) / 2 + fieldRight + 1;
    return {x, x + 1};
}

// The off-screen picture's ratio of device pixels to the label's pixels. Above 1 the label is
// composed at device pixels, so its texts come out as sharp as the toolkit's own; at 1 (and
// below, where nothing would be gained) the picture is the label's pixels exactly as before.
qreal pictureRatio(qreal deviceRatio)
{
    return deviceRatio > 1 ? deviceRatio : 1;
}

QSize pictureSize(QSize size, qreal ratio)
{
    // At a ratio of exactly 1 the size is returned untouched, so no rounding can add a pixel.
    if (ratio == 1) {
        return size;
    }
    // Rounding up makes sure fractional ratios cover every label pixel: 160x28 at 1.25 becomes
    // 200x35, and at 1.5 becomes 240x42.
    return {qCeil(size.width() * ratio), qCeil(size.height() * ratio)};
}

} // namespace

TNumLab::TNumLab(QWidget *parent) : QWidget(parent)
{
    // The default size of 160x28 matches the minimum height sizeHint returns. Mouse tracking lets
    // MouseMove run without a button held, and applyTransparency sets the opaque-paint attribute
    // from the default settings.
    resize(160, 28);
    setMouseTracking(true);
    applyTransparency();
}

template <typename T> void TNumLab::change(T &member, const T &value)
{
    // The callback drops the cached frame so the next composeBitmap rebuilds it with the new
    // setting, then redraws at once through Paint.
    platform::storeProperty(member, value, [this] {
        m_frame = QImage();
        Paint();
    });
}

void TNumLab::setAlignment(platform::TAlignment alignment)
{
    change(m_settings.alignment, alignment);
}

void TNumLab::setColorLabBakG(TColor color)
{
    change(m_settings.colorLabBakG, color);
}

void TNumLab::setColorLabText(TColor color)
{
    change(m_settings.colorLabText, color);
}

void TNumLab::setColorOutBakG(TColor color)
{
    change(m_settings.colorOutBakG, color);
}

void TNumLab::setColorOutText(TColor color)
{
    change(m_settings.colorOutText, color);
}

void TNumLab::setColorScheme(numlab::TColorScheme scheme)
{
    // Not routed through change because the scheme also picks the shadow and highlight colours
    // that drawField uses for the frame. A change of scheme therefore rebuilds the frame.
    if (m_settings.colorScheme == scheme) {
        return;
    }
    m_settings.colorScheme = scheme;
    const bool system = scheme == numlab::csSystem;
    m_settings.shadowColor = system ? platform::clBtnShadow : platform::clGray;
    m_settings.highlightColor = system ? platform::clBtnHighlight : platform::clWhite;
    m_frame = QImage();
    Paint();
}

void TNumLab::setComma(bool comma)
{
    change(m_comma, comma);
}

void TNumLab::setDisplayType(numlab::TDisplay type)
{
    change(m_settings.displayType, type);
}

void TNumLab::setDTFormat(const QString &format)
{
    change(m_dtFormat, format);
}

void TNumLab::setEmpty(bool empty)
{
    change(m_settings.empty, empty);
}

void TNumLab::setLabelEnabled(bool enabled)
{
    // Always refreshes, even when unchanged, like the toolkit's own enabled state.
    m_enabled = enabled;
    m_frame = QImage();
    QWidget::setEnabled(enabled);
    Paint();
}

void TNumLab::setForcePlusSign(bool force)
{
    change(m_forcePlusSign, force);
}

void TNumLab::setFrameStyle(numlab::TFrameStyle style)
{
    change(m_settings.frameStyle, style);
}

void TNumLab::setLabelWidth(int width)
{
    change(m_settings.labelWidth, width);
}

void TNumLab::setLeftSpace(int space)
{
    // Negative spaces are ignored. The space is clamped to the width the label has at the time of
    // the call, and the comparison is made before that clamp.
    if (space == m_settings.leftSpace || space < 0) {
        return;
    }
    m_settings.leftSpace = std::min(space, width());
    m_frame = QImage();
    Paint();
}

void TNumLab::setLeftText(const QString &text)
{
    change(m_settings.leftText, text);
}

void TNumLab::setLeftTextAlignment(platform::TAlignment alignment)
{
    change(m_settings.leftTextAlignment, alignment);
}

void TNumLab::setOverflowIndicator(const QString &text)
{
    change(m_settings.overflowIndicator, text);
}

void TNumLab::setPrecision(int precision)
{
    // Negative precisions are ignored and larger ones are cut to 15. The frame is kept, because
    // precision affects only the value text, which composeBitmap draws over the frame on every
    // redraw.
    if (precision == m_settings.precision || precision < 0) {
        return;
    }
    m_settings.precision = std::min(precision, 15);
    Paint();
}

void TNumLab::setRightText(const QString &text)
{
    change(m_settings.rightText, text);
}

void TNumLab::setRightTextAlignment(platform::TAlignment alignment)
{
    change(m_settings.rightTextAlignment, alignment);
}

void TNumLab::setStateText(const QString &text)
{
    change(m_settings.stateText, text);
}

void TNumLab::setTransparent(bool transparent)
{
    if (m_settings.transparent == transparent) {
        return;
    }
    // The frame is rebuilt because its background depends on transparency: white when transparent,
    // so that the AND copy in paintEvent leaves the parent visible.
    m_settings.transparent = transparent;
    m_frame = QImage();
    m_composed = false;
    applyTransparency();
    if (transparent) {
        update(); // the parent must paint its background under us first
    } else {
        Paint();
    }
}

void TNumLab::applyTransparency()
{
    // Opaque labels cover every pixel, so Qt need not paint the parent underneath.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_settings.transparent);
}

void TNumLab::setValue(double value)
{
    // NaN never reaches the settings. An equal value skips the redraw; since 0.0 == -0.0, changing
    // only the sign of zero does not repaint. The frame is kept, because only the value text
    // changes.
    if (std::isnan(value) || value == m_settings.value) {
        return;
    }
    m_settings.value = value;
    Paint();
}

void TNumLab::setOnBeforeDisplay(TBeforeDisplayEvent handler)
{
    m_onBeforeDisplay = std::move(handler);
}

void TNumLab::Assign(const QObject *Source)
{
    const auto *source = qobject_cast<const TNumLab *>(Source);
    if (source == nullptr) {
        throw platform::Exception(std::string("Cannot assign a ") +
                                  (Source ? Source->metaObject()->className() : "nil") +
                                  " to a TNumLab");
    }
    // The whole settings block is copied, value included. The comma, plus-sign, date-time pattern,
    // enabled state and handler are separate members and stay as they are.
    m_settings = source->m_settings;
    m_frame = QImage();
    applyTransparency();
    Paint();
}

void TNumLab::AssignTo(QObject *Dest) const
{
    auto *dest = qobject_cast<TNumLab *>(Dest);
    if (dest == nullptr) {
        throw platform::Exception(std::string("Cannot assign a TNumLab to a ") +
                                  (Dest ? Dest->metaObject()->className() : "nil"));
    }
    // Delegates to Assign on the target, so both directions copy exactly the same settings.
    dest->Assign(this);
}

void TNumLab::Paint()
{
    // Synchronous on purpose: the picture follows every change at once. Inside a batch of
    // change handlers it reaches the screen with the batch's one flush, not a flush of its own.
    m_composed = false; // whatever changed, a picture composed before is out of date
    // A hidden label draws nothing. With m_composed left false, the first paintEvent after it is
    // shown composes afresh.
    if (!isVisible()) {
        return;
    }
    if (platform::RepaintBatch::holds(this)) {
        // m_composed is set only after composeBitmap returns, so a picture cut short is composed
        // again in paintEvent. update() then lets the batch's flush show it. Outside a batch,
        // repaint() paints at once, and paintEvent composes because the flag is false.
        platform::runGuarded([this] {
            composeBitmap();
            m_composed = true;
        });
        update();
    } else {
        repaint();
    }
}

std::optional<QString> TNumLab::BuildDisplayText(const QFontMetrics &metrics)
{
    // Measures with the caller's font metrics rather than a canvas. An empty label yields no text,
    // and a text too wide for the field yields the overflow indicator instead.
    std::optional<QString> text = unmeasuredDisplayText();
    if (text && !fitsField(metrics.horizontalAdvance(*text))) {
        return m_settings.overflowIndicator;
    }
    return text;
}

std::optional<QString> TNumLab::unmeasuredDisplayText()
{
    if (m_settings.empty) {
        return std::nullopt;
    }
    QString text;
    // State texts are shown verbatim. Other types are formatted by RawText, with the pattern and
    // the overflow indicator passed in the local 8-bit encoding and the result converted back.
    if (m_settings.displayType == numlab::dtState) {
        text = m_settings.stateText;
    } else {
        text = platform::fromLocal8Bit(
            numlab::RawText(m_settings.displayType, m_settings.value, m_settings.precision,
                            std::string(), platform::toLocal8Bit(m_dtFormat),
                            platform::toLocal8Bit(m_settings.overflowIndicator)));
    }
    if (takesNumberDecoration(m_settings.displayType)) {
        // The replacement runs in whichever direction is chosen, so the text ends up with one kind
        // of separator whatever RawText produced. The plus sign is added only for values above
        // zero, never for zero or negatives.
        if (m_comma) {
            text.replace(u'.', u',');
        } else {
            text.replace(u',', u'.');
        }
        if (m_forcePlusSign && m_settings.value > 0) {
            text.prepend(u'+');
        }
    }
    if (m_onBeforeDisplay) {
        // The handler runs last, sees the decorated text and may rewrite it. Its result is what
        // gets measured, so a lengthened text can still turn into the overflow indicator.
        m_onBeforeDisplay(this, text);
    }
    return text;
}

bool TNumLab::fitsField(int textWidth) const
{
    // Six pixels of the field are kept for frame and padding: with labelWidth 100, texts up to 94
    // wide fit. State texts never overflow; the clip in composeBitmap cuts them instead.
    return textWidth <= m_settings.labelWidth - 6 || m_settings.displayType == numlab::dtState;
}

QPalette TNumLab::drawingPalette() const
{
    QPalette colors = palette();
    // The active colour group is used so the label looks the same whether or not its window is
    // active.
    colors.setCurrentColorGroup(QPalette::Active);
    return colors;
}

int TNumLab::textTop(const Canvas &canvas) const
{
    // Every text is placed from the probe's height, so the text top does not move when the text
    // changes. A height of 28 with a probe 16 high gives a top of 6.
    return (height() - canvas.TextHeight(kHeightProbe)) / 2;
}

// Everything but the display text: it changes only with the settings, not with the value, so
// it is kept between redraws and the frequent value change draws one text only.
void TNumLab::composeFrame(qreal ratio)
{
    const int w = width();
    const int h = height();
    // RGB32 has no alpha channel; transparency is produced by the AND copy in paintEvent instead.
    m_frame = QImage(pictureSize(size(), ratio), QImage::Format_RGB32);
    // The canvas keeps drawing in the label's pixels; the painter scales them to the picture.
    m_frame.setDevicePixelRatio(ratio);
    Canvas canvas(m_frame, drawingPalette());
    canvas.setFont(font());
    const int y0 = textTop(canvas);

    const TColor background = m_settings.transparent ? platform::clWhite : m_settings.colorOutBakG;
    canvas.setPenColor(background);
    canvas.setBrushColor(background);
    canvas.Rectangle(0, 0, w, h);

    // This is the field's right edge before the 2 extra pixels that drawField adds for the frame.
    const int fieldRight = m_settings.leftSpace + m_settings.labelWidth;
    const int leftWidth = canvas.TextWidth(m_settings.leftText);
    const int rightWidth = canvas.TextWidth(m_settings.rightText);
    const TextPlace places[] = {
        leftTextPlace(m_settings.leftTextAlignment, m_settings.leftSpace, leftWidth),
        rightTextPlace(m_settings.rightTextAlignment, fieldRight, w, rightWidth)};
    const QString *texts[] = {&m_settings.leftText, &m_settings.rightText};
    // When disabled, a white copy is drawn one pixel down and beside a grey copy to give the
    // engraved look. The brush is cleared before the two overlapping copies are written.
    for (int i = 0; i < 2; ++i) {
        if (m_enabled) {
            canvas.setFontColor(m_settings.colorOutText);
            canvas.TextOut(places[i].x, y0, *texts[i]);
        } else {
            canvas.setBrushClear();
            canvas.setFontColor(platform::clWhite);
            canvas.TextOut(places[i].xWhite, y0 + 1, *texts[i]);
            canvas.setFontColor(platform::clGray);
            canvas.TextOut(places[i].x, y0, *texts[i]);
        }
    }
    // The field is drawn after the captions, so it covers any part of a caption that reaches into
    // it.
    drawField(canvas, h);
}

const QImage &TNumLab::composeBitmap()
{
    // The ratio is compared here, at paint: a window moved to another screen tells the widget
    // only from Qt 6.6 on.
    const qreal ratio = pictureRatio(devicePixelRatioF());
    // The frame is rebuilt when it was dropped, when the label was resized, or when the device
    // ratio changed.
    if (m_frame.isNull() || m_frame.size() != pictureSize(size(), ratio) ||
        m_frame.devicePixelRatio() != ratio) {
        composeFrame(ratio);
    }
    // The buffer is reallocated only when the size changes. Both images are RGB32 of the same
    // size, so the memcpy below copies exactly one picture.
    if (m_bitmap.size() != m_frame.size()) {
        m_bitmap = QImage(m_frame.size(), m_frame.format());
    }
    m_bitmap.setDevicePixelRatio(ratio);
    // A plain copy into the kept buffer: assigning the image would share it and then detach.
    std::memcpy(m_bitmap.bits(), m_frame.constBits(), size_t(m_frame.sizeInBytes()));

    Canvas canvas(m_bitmap, drawingPalette());
    canvas.setFont(font());
    canvas.setTextShapes(&m_shapes);
    std::optional<QString> text = unmeasuredDisplayText();
    if (text) {
        int textWidth = canvas.TextWidth(*text);
        // Measured again with this canvas, so the overflow decision matches the font actually used
        // for drawing.
        if (!fitsField(textWidth)) {
            text = m_settings.overflowIndicator;
            textWidth = canvas.TextWidth(*text);
        }
        const int fieldRight = m_settings.leftSpace + m_settings.labelWidth;
        canvas.setBrushColor(m_settings.colorLabBakG);
        canvas.setFontColor(m_enabled ? m_settings.colorLabText : platform::clGray);
        // For example, with leftSpace 40, labelWidth 100 and a text 30 wide: centred gives 40+2+35
        // = 77, left gives 44, and right gives 140-30-2 = 108.
        int x = m_settings.leftSpace + 2 + (m_settings.labelWidth - textWidth) / 2;
        if (m_settings.alignment == platform::taLeftJustify) {
            x = m_settings.leftSpace + 4;
        } else if (m_settings.alignment == platform::taRightJustify) {
            x = fieldRight - textWidth - 2;
        }
        // The clip keeps the text inside the frame's inner edge. An over-wide state text is cut
        // off here.
        const QRect clip(QPoint(m_settings.leftSpace + 3, 2), QPoint(fieldRight - 2, height() - 4));
        canvas.TextRect(clip, x, textTop(canvas), *text);
    }
    return m_bitmap;
}

void TNumLab::drawField(Canvas &canvas, int h)
{
    struct FrameColors
    {
        TColor outline;
        TColor inner;
        TColor outer;
    };
    // These defaults serve the simple and lowered styles. With fsNone, the outline takes the
    // field's background colour so that no border shows.
    FrameColors colors{m_settings.shadowColor, m_settings.darkColor, m_settings.highlightColor};
    switch (m_settings.frameStyle) {
    case numlab::fsNone:
        colors.outline = m_settings.colorLabBakG;
        break;
    case numlab::fsSimple:
    case numlab::fsLowered:
        break;
    case numlab::fsRaised:
        colors = {m_settings.shadowColor, m_settings.highlightColor, m_settings.darkColor};
        break;
    case numlab::fsEmbossed:
        colors = {m_settings.highlightColor, m_settings.shadowColor, m_settings.shadowColor};
        break;
    case numlab::fsEngraved:
        colors = {m_settings.shadowColor, m_settings.highlightColor, m_settings.highlightColor};
        break;
    }
    const int left = m_settings.leftSpace;
    const int right = m_settings.leftSpace + m_settings.labelWidth + 2;
    canvas.setPenColor(colors.outline);
    canvas.setBrushColor(m_settings.colorLabBakG);
    // None and simple draw a single full-height rectangle. The other styles draw a rectangle one
    // pixel shorter, then an inner colour along the left and top and an outer colour along the
    // bottom and right; raised swaps the two.
    if (m_settings.frameStyle == numlab::fsNone || m_settings.frameStyle == numlab::fsSimple) {
        canvas.Rectangle(left, 0, right, h);
        return;
    }
    canvas.Rectangle(left, 0, right, h - 1);
    canvas.setPenColor(colors.inner);
    canvas.MoveTo(left + 1, h - 3);
    canvas.LineTo(left + 1, 1);
    canvas.LineTo(right - 1, 1);
    canvas.setPenColor(colors.outer);
    canvas.MoveTo(left + 1, h - 1);
    canvas.LineTo(right, h - 1);
    canvas.LineTo(right, 0);
}

void TNumLab::paintEvent(QPaintEvent *)
{
    platform::runGuarded([this] {
        const qreal ratio = pictureRatio(devicePixelRatioF());
        // exchange clears the flag, so a picture composed in Paint is used at most once; later
        // exposures compose again. The size and ratio checks reject a picture made before a resize
        // or a screen change.
        const bool composed = std::exchange(m_composed, false) &&
                              m_bitmap.size() == pictureSize(size(), ratio) &&
                              m_bitmap.devicePixelRatio() == ratio;
        const QImage &bitmap = composed ? m_bitmap : composeBitmap();
        Canvas canvas(*this, drawingPalette());
        if (!m_settings.transparent) {
            canvas.Draw(0, 0, bitmap, Canvas::CopyMode::Replace);
            return;
        }
        // Pre-filled so that the AND below turns the field back into its own colours while
        // the parent shows through everywhere the bitmap is white.
        const TColor fill = m_settings.colorLabText != platform::clBlack ? platform::clWhite
                                                                         : m_settings.colorLabBakG;
        // Only the field is pre-filled. Elsewhere the white frame background lets the parent show
        // through the AND copy.
        canvas.setPenColor(fill);
        canvas.setBrushColor(fill);
        canvas.Rectangle(m_settings.leftSpace + 2, 2, m_settings.leftSpace + m_settings.labelWidth,
                         height() - 2);
        canvas.Draw(0, 0, bitmap, Canvas::CopyMode::And);
    });
}

void TNumLab::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Captions and palette colours are baked into the frame, so these changes force a rebuild.
        m_frame = QImage();
        m_composed = false;
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TNumLab::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    platform::runGuarded([&] { MouseMove(event->modifiers(), at.x(), at.y()); });
}

void TNumLab::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    // Area 0 is the left caption, 1 the field and 2 the right caption. With leftSpace 40 and
    // labelWidth 100, X = 40 gives 0, X = 41 gives 1 and X = 141 gives 2.
    m_mouseArea = 0;
    if (X > m_settings.leftSpace) {
        m_mouseArea = 1;
    }
    if (X > m_settings.leftSpace + m_settings.labelWidth) {
        m_mouseArea = 2;
    }
    Q_EMIT OnMouseMove(this, Shift, X, Y);
}

QSize TNumLab::sizeHint() const
{
    // The width is the field plus 2 frame pixels plus the right caption plus 14. The left caption
    // is counted through leftSpace. The height is the font height plus 8, but at least 28.
    const QFontMetrics metrics(font());
    return {m_settings.leftSpace + m_settings.labelWidth + 2 +
                metrics.horizontalAdvance(m_settings.rightText) + 14,
            std::max(28, metrics.height() + 8)};
}
