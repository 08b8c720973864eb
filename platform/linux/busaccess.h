// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The session bus's address as libdbus finds it: DBUS_SESSION_BUS_ADDRESS, else the socket
// "bus" in XDG_RUNTIME_DIR where there is one; empty when neither.
QString SessionBusAddress();

// Whether no other user can connect to the bus at the address: each socket it lists is a file
// (not an abstract or network socket) in a folder only this user may enter, or one only this
// user may write to. The superuser can still connect, as it can do anything as anyone.
bool OnlyThisUserReachesBus(const QString& address);
