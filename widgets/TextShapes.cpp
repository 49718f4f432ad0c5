// SPDX-License-Identifier: MIT
#include "widgets/TextShapes.h"

#include <QPaintDevice>
#include <QTextLayout>

namespace platform {

namespace {

// A control's texts are few; one that shows ever new ones (a clock) must not grow for ever.
constexpr qsizetype kMostShapes = 1024;

} // namespace

bool TextShapes::keeps(const QString &text)
{
    // Any character below 0x20, such as a tab or a newline, and any Unicode line or paragraph
    // separator rules the text out, because shape() lays out a single line.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph) {
            return false;
        }
    }
    return true;
}

const TextShapes::Shape &TextShapes::shape(const QFont &font, const QPaintDevice &device,
                                           const QString &text)
{
    const int dpi = device.logicalDpiY();
    // Old entries are not dropped one by one. A change of font or of logical vertical resolution,
    // or reaching 1024 entries, empties the whole cache.
    if (!(font == m_font) || dpi != m_dpi || m_shapes.size() >= kMostShapes) {
        m_font = font;
        m_dpi = dpi;
        m_shapes.clear();
    }
    auto kept = m_shapes.constFind(text);
    if (kept != m_shapes.constEnd()) {
        // The reference points into the hash, so use it before the next call, which may clear the
        // hash or insert into it.
        return *kept;
    }
    // The layout is made on the device so that glyph positions follow its resolution. The single
    // line has no width limit, so it holds the whole text.
    QTextLayout layout(text, font, &device);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    Shape made;
    made.width = qRound(line.horizontalAdvance());
    made.ascent = line.ascent();
    made.runs = layout.glyphRuns();
    return *m_shapes.emplace(text, std::move(made));
}

} // namespace platform
