/*
 * Holds the fakes as members of one object, and constructing it points TimerPool at its own Pool.
 */
#pragma once

// The main window's whole platform in memory, for the tests that build it.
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

struct TFakeEditorPlatform {
    TFakeEditorPlatform() { TimerPool = &Pool; }

    TTimerPool Pool;
    TFakeMessageWindows Windows;
    // Windows must stay declared above this and Tray, since members are constructed in declaration
    // order and both take it.
    TFakeHotKeyService HotKeys{Windows};
    TFakeTrayService Tray{Windows};
    TFakeKeyboard Keyboard;
    TFakeProgramLauncher Launcher;
    TFakeSessionManager Session;
    TFakeTrash Trash;
    TFakeRecentDocuments Recent;
    TFakeProfileFile Profile;
};
