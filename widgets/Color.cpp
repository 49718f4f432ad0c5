// SPDX-License-Identifier: MIT
#include "widgets/Color.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace platform {

QColor toQColor(TColor color, const QPalette &palette)
{
    // The four button and text colours take their palette roles, and any other system colour falls
    // back to Window. A plain colour keeps red in its low byte, then green, then blue, so 0x0000FF
    // is pure red.
    switch (color) {
    case clBtnFace:
        return palette.color(QPalette::Button);
    case clBtnShadow:
        return palette.color(QPalette::Dark);
    case clBtnHighlight:
        return palette.color(QPalette::Light);
    case clWindowText:
        return palette.color(QPalette::WindowText);
    default:
        break;
    }
    if (isSystemColor(color)) {
        return palette.color(QPalette::Window);
    }
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

QColor toQColor(TColor color)
{
    return toQColor(color, QGuiApplication::palette());
}

TColor fromQColor(const QColor &color)
{
    return rgbColor(color.red(), color.green(), color.blue());
}

namespace {

double relativeLuminance(const QColor &colour)
{
    // Each channel is linearised with the sRGB curve before weighting, so the result runs from 0
    // for black to 1 for white.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

constexpr double kReadable = 4.5;

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The lighter over the darker, each plus 0.05: black on white gives 1.05 / 0.05 = 21, and a
    // colour against itself gives 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TColor readableOnButtonFace(TColor color, const QPalette &palette)
{
    const QColor face = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::WindowText);
    const QColor stored = toQColor(color, palette);
    // Text no lighter than the face, or a colour already at the readable ratio, comes back
    // unchanged.
    if (relativeLuminance(text) <= relativeLuminance(face) ||
        contrastRatio(stored, face) >= kReadable) {
        return color;
    }
    constexpr int kSteps = 32;
    // Otherwise the colour moves toward the text colour in 32nds, and the first blend reaching the
    // ratio wins. If none does, the text colour itself is returned.
    for (int step = 1; step < kSteps; ++step) {
        const double share = double(step) / kSteps;
        const auto mix = [&](double from, double to) {
            return int(std::lround(255 * (from + (to - from) * share)));
        };
        const QColor blend(mix(stored.redF(), text.redF()), mix(stored.greenF(), text.greenF()),
                           mix(stored.blueF(), text.blueF()));
        if (contrastRatio(blend, face) >= kReadable) {
            return fromQColor(blend);
        }
    }
    return fromQColor(text);
}

} // namespace platform
