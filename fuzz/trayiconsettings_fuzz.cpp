// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the tray icon's stored settings, loaded onto a tray icon on the fake tray.
#include "animatedtrayicon.h"
#include "fakekeyboard.h"
#include "fakemessagewindows.h"
#include "faketrayservice.h"
#include "trayiconsettings.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Damaged settings are reported for every input.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Lives for the whole run: icons become pictures only under a GUI application.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TFakeMessageWindows windows;
    TFakeTrayService tray{windows};
    TFakeKeyboard keyboard;
    TAnimatedTrayIcon icon(windows, tray, keyboard);
    LoadTrayIconSettings(icon, bytes);
    if (icon.RepeatCount() < 0)
        std::abort();
    // Whatever was loaded can be played and stopped.
    icon.Animation().OnNewFrame = [](TAnimatedIcons*, int) {};
    icon.Animation().Play(1);
    icon.Animation().Stop();
    return 0;
}
