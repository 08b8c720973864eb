// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Tells the user something that needs no answer: a hot key that could not be registered, typing
// that could not start, a desktop service that is missing. Never blocks and never fails loudly;
// where no notification server answers, the implementation falls back to what it can.
class TDesktopNotifications {
public:
    virtual ~TDesktopNotifications() = default;
    // summary: one short line; body: the details, plain text.
    virtual void Notify(const std::string& summary, const std::string& body) = 0;
};
