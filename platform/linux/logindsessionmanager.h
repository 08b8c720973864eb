// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sessionmanager.h"

#include <QObject>

// logind on the system bus. Each call runs in a dbus-send of its own that is ended after a few
// seconds: a bus that accepts the connection and never answers would otherwise stall every
// D-Bus connection of the process. A refusal or a timeout is logged when it happens.
class TLogindSessionManager : public TSessionManager {
public:
    void ExitWindows(unsigned flags) override;

private:
    // Parent of the calls still running; they end with this object.
    QObject FCalls;
};
