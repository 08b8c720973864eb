// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Centres a window over its owner while the owner shows, else on the screen, and keeps it
// whole on the screen.
void CentreOverOwner(QWidget& window, const QWidget* owner);
