// SPDX-License-Identifier: GPL-3.0-or-later
// Any run of (message, wParam, lParam) triples sent to the tray program's private-message
// handler, with a playback running or not. The first byte picks the state; 12 bytes per triple.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "frmhotkeyedit.h"
#include "keyplayback.h"
#include "programfakes.h"
#include "recordingjournalplayer.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Everything lives for the whole run, as in the program: the editor is built once.
struct TWorld : TProgramFakes {
    QTemporaryDir Dir;
    TRecordingJournalPlayer Player;
    TAtomicFileStore Files;
    std::uint32_t Ticks = 0;
    TTrayProgram* Program = nullptr;
};

TWorld* World = nullptr;

std::uint32_t Word(const std::uint8_t* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    new QApplication(*argc, *argv);
    World = new TWorld;
    SetPlaybackServices({&World->Keyboard, &World->Player, [] { return World->Ticks += 7; }});

    const std::string base = World->Dir.filePath("quorvane").toStdString();
    std::ofstream(DefinitionFileName(base), std::ios::binary) << EncodeDefinitionFile({
        {"Editor", "Execute Program", "gedit notes.txt", "Ctrl+Alt+K", "Yes"},
        {"Off", "Execute Program", "never", "Ctrl+Alt+L", "No"},
        {"Signature", "Execute Program", "Kind regards~", "Ctrl+Alt+J", "Yes"},
        {"Lone mark", "Execute Program", "+", "Ctrl+Alt+M", "Yes"},
    });
    World->Program = new TTrayProgram(World->Services(base, World->Files, PlayKeyString));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    TTrayProgram& program = *World->Program;
    TRecordingJournalPlayer& player = World->Player;
    const bool playing = (data[0] & 1) != 0;
    if (playing && PlayKeyString("A long letter, typed while the messages arrive.~") != PlayStarted)
        std::abort();
    const THookProc running = player.Procedure;
    const int hooksBefore = player.HooksSet;

    for (std::size_t at = 1; at + 12 <= size; at += 12) {
        TMessage message;
        message.Msg = Word(data + at);
        message.WParam = Word(data + at + 4);
        message.LParam = static_cast<std::int32_t>(Word(data + at + 8));
        program.WindowProcedure(message);
        if (message.Result != 0 && message.Result != -1)
            std::abort();
        // Only the two private messages are acted on, and keys only of a command there is.
        if (message.Result == 0 && message.Msg != WM_SHOWEDITOR &&
            (message.Msg != WM_PLAYKEYS || !program.Commands().Contains(message.LParam)))
            std::abort();
        // A running playback is neither replaced nor cut off.
        if (playing && (player.Procedure != running || player.HooksSet != hooksBefore))
            std::abort();
    }
    player.Play();
    player.NextCalls.clear();
    if (TfrmHotkeyEdit* editor = program.BuiltEditor())
        editor->hide();
    // As the program's loop would: what showing and hiding posted is handled and freed here.
    QCoreApplication::processEvents();
    World->Windows.Delivered.clear();
    World->Windows.DefaultHandled.clear();
    return 0;
}
