// SPDX-License-Identifier: GPL-3.0-or-later
#include "trayiconsettings.h"

#include "animatedtrayicon.h"
#include "logcategory.h"
#include "valuestream.h"

// Reads a tagged list of name and value pairs from a byte string and applies each to a tray icon
// through its setters. One loop reads pairs in stored order, and each value is applied before the
// next is read. A read error or a bad picture ends the loop, is logged and makes the result false;
// the loading state is closed after either of these as well as after success.
QUORVANE_LOGGING_CATEGORY(lcSettings, "quorvane.trayicon")

namespace {

// Throws on an unknown name: the value's kind, and so its end, is unknown.
void ReadProperty(TAnimatedTrayIcon& trayIcon, TValueReader& reader) {
    // Taken before the name is read, so the error for an unknown name points at the name's start.
    const std::size_t start = reader.Position();
    const std::string name = reader.ReadString();
    if (name == TrayIconSettings::Active) {
        trayIcon.SetActive(reader.ReadBoolean());
    } else if (name == TrayIconSettings::IconData) {
        TIcon icon;
        icon.LoadFromBytes(reader.ReadBinary());
        trayIcon.SetIcon(&icon);
    } else if (name == TrayIconSettings::AnimationIcons) {
        trayIcon.Animation().ReadIcons(reader);
    } else if (name == TrayIconSettings::Hint) {
        trayIcon.SetHint(reader.ReadString());
    } else if (name == TrayIconSettings::RepeatCount) {
        trayIcon.SetRepeatCount(reader.ReadInteger());
    } else {
        throw EReadError("unknown property " + name, start);
    }
}
} // namespace

bool LoadTrayIconSettings(TAnimatedTrayIcon& trayIcon, std::string_view bytes) {
    trayIcon.BeginLoading();
    bool complete = false;
    try {
        TValueReader reader(bytes);
        reader.ReadListBegin();
        while (!reader.EndOfList())
            ReadProperty(trayIcon, reader);
        reader.ReadListEnd();
        complete = true;
    } catch (const EReadError& error) {
        qCWarning(lcSettings) << "tray icon settings damaged at" << error.Offset << error.what();
    } catch (const EInvalidIcon& error) {
        qCWarning(lcSettings) << "tray icon settings hold a damaged picture:" << error.what();
    }
    trayIcon.Loaded();
    return complete;
}
