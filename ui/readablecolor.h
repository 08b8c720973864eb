// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

// The contrast the web's guidelines ask of normal text.
inline constexpr double ReadableContrast = 4.5;

// The contrast ratio of two colours, 1 to 21, from their relative luminance.
double ContrastRatio(const QColor& first, const QColor& second);

// The preferred colour when it reads on the background; otherwise the nearest colour of its hue,
// toward black or white, that does.
QColor ReadableColor(const QColor& preferred, const QColor& background);

// The palette with its text colour (WindowText) made readable on its own Window colour.
QPalette ReadablePalette(QPalette palette, const QColor& text);
