// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The about box's picture: a key cap struck by a lightning mark, 80 x 87 pixels at 24 bits.
QImage AboutPicture();
