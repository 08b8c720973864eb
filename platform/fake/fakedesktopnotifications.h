// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktopnotifications.h"

#include <string>
#include <vector>

// Keeps each notification in Shown, in the order of the calls, instead of displaying it, so a
// caller can inspect the texts afterwards.
class TFakeDesktopNotifications : public TDesktopNotifications {
public:
    struct TNotification {
        std::string Summary;
        std::string Body;
    };

    void Notify(const std::string& summary, const std::string& body) override {
        Shown.push_back({summary, body});
    }

    std::vector<TNotification> Shown;
};
