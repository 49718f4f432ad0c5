// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

class QPaintDevice;

namespace platform {

// Texts of one font shaped once and kept, for a control that draws a few short texts over and
// over (a numeric label's values): shaping is the dearest part of drawing such a text, and
// the kept glyphs draw the same pixels as the text itself.
class TextShapes
{
public:
    struct Shape
    {
        int width = 0; // as QFontMetrics::horizontalAdvance gives it
        qreal ascent = 0;
        QList<QGlyphRun> runs; // placed with the line's top-left corner at the origin
    };

    // Whether `text` can be kept: one line without control characters.
    static bool keeps(const QString &text);

    // The shape of a text that keeps() allows, in `font` on `device`; a new font or device
    // resolution forgets the old shapes.
    const Shape &shape(const QFont &font, const QPaintDevice &device, const QString &text);

private:
    QFont m_font;
    int m_dpi = 0;
    QHash<QString, Shape> m_shapes;
};

} // namespace platform
