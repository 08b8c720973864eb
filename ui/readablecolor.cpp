// SPDX-License-Identifier: GPL-3.0-or-later
#include "readablecolor.h"

#include <cmath>

namespace {

// Finds a text colour that stays legible on a given background. ReadablePalette asks ReadableColor
// for each of two colour groups, and that one measures candidates with ContrastRatio, which rests
// on Luminance: sRGB channels made linear, then weighted. A colour that falls short is mixed
// toward black or white until it passes.
double Channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) +
           0.0722 * Channel(rgb.blueF());
}

QColor Mixed(const QColor& from, const QColor& to, double amount) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * amount,
                            a.greenF() + (b.greenF() - a.greenF()) * amount,
                            a.blueF() + (b.blueF() - a.blueF()) * amount);
}

} // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    // Sorting the two makes the argument order irrelevant. White on black gives 1.05 / 0.05 = 21,
    // equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableColor(const QColor& preferred, const QColor& background) {
    if (ContrastRatio(preferred, background) >= ReadableContrast)
        return preferred;
    // Toward whichever end lies farther from the background; at the end it always reads.
    const QColor end = Luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int Steps = 20;
    for (int step = 1; step < Steps; ++step) {
        const QColor candidate = Mixed(preferred, end, double(step) / Steps);
        if (ContrastRatio(candidate, background) >= ReadableContrast)
            return candidate;
    }
    // Even at the 0.18 split both ends pass 4.5: white gives 1.05 / 0.23, about 4.57, and black
    // 0.23 / 0.05 = 4.6.
    return end;
}

QPalette ReadablePalette(QPalette palette, const QColor& text) {
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText,
                         ReadableColor(text, palette.color(group, QPalette::Window)));
    return palette;
}
