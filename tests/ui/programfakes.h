// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-memory desktop a tray program and its editor run on in tests.
#include "fakehotkeyservice.h"
#include "fakekeyboard.h"
#include "fakemessagewindows.h"
#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"
#include "faketrayservice.h"
#include "timerpool.h"
#include "trayprogram.h"

#include <string>
#include <utility>

// Gathers the fake desktop services and a timer pool in one object that a test can derive from.
// Services() combines them with the caller's base name, file store and key player into what a tray
// program is built from. Windows comes before HotKeys and Tray, which are constructed with it.
struct TProgramFakes {
    // Members are built before this body runs, so the global pointer receives a finished pool.
    TProgramFakes() { TimerPool = &Pool; }

    TTrayProgramServices Services(std::string programBase, TFileStore& files,
                                  TKeyStringPlayer playKeys) {
        return {Windows,
                HotKeys,
                Tray,
                Keyboard,
                TCommandServices{Launcher, Session, Trash, Recent, Profile},
                std::move(playKeys),
                std::move(programBase),
                files};
    }

    TTimerPool Pool;
    TFakeMessageWindows Windows;
    TFakeHotKeyService HotKeys{Windows};
    TFakeTrayService Tray{Windows};
    TFakeKeyboard Keyboard;
    TFakeProgramLauncher Launcher;
    TFakeSessionManager Session;
    TFakeTrash Trash;
    TFakeRecentDocuments Recent;
    TFakeProfileFile Profile;
};
