// SPDX-License-Identifier: GPL-3.0-or-later
// A keystroke in the description edit with 2,000 entries in the list: the time until the list
// is in order again and has repainted. Offscreen, on the in-memory platform.
//   bench_editor [keystrokes]
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "fakehotkeyservice.h"
#include "fakekeyboard.h"
#include "fakemessagewindows.h"
#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"
#include "faketrayservice.h"
#include "frmhotkeyedit.h"
#include "timerpool.h"
#include "trayprogram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Times single keystrokes in the real editor form, with fakes standing in for the desktop
// services. main writes a definition file, builds the program on it, opens the editor and clicks a
// row. Measure then sends keys to the description edit and pumps events until TPaintWatch has seen
// the list's viewport paint, and Report prints a line of figures. The two series share one form
// and run in order, the second replacing the description that the first one edited.
constexpr int EntryCount = 2000;

// Writes straight to the target path, so a save made while a key is being timed adds no flush to
// disk or rename.
class TWriteThrough : public TAtomicFileStore {
public:
    TOutcome Replace(const std::string& path, std::string_view bytes) override {
        std::ofstream(path, std::ios::binary) << bytes;
        return {};
    }
};

class TPaintWatch : public QObject {
public:
    bool Painted = false;

protected:
    // The flag is set before the viewport handles the event, but Measure checks it only after
    // event processing returns, so the painting itself is inside the measured time. Passing the
    // event to the base class lets it go on to the viewport.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(watched, event);
    }
};

struct TFigures {
    double Median = 0, Worst = 0;
    // Keystrokes after which no paint came within the 100 ms limit.
    int Unpainted = 0;
};

// Each key is clicked, then events run until the list has painted (or 100 ms have passed).
TFigures Measure(QLineEdit& edit, QWidget& viewport, const std::vector<Qt::Key>& keys) {
    TPaintWatch watch;
    viewport.installEventFilter(&watch);
    std::vector<double> times;
    TFigures figures;
    for (Qt::Key key : keys) {
        // Cleared for each key, so that a paint caused by the previous one can't end the wait
        // early.
        watch.Painted = false;
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&edit, key);
        while (!watch.Painted && timer.elapsed() < 100)
            QCoreApplication::processEvents();
        // A key that ran into the limit is still recorded, with 100 ms or more, so it can show up
        // as the worst time.
        times.push_back(timer.nsecsElapsed() / 1e6);
        figures.Unpainted += watch.Painted ? 0 : 1;
    }
    viewport.removeEventFilter(&watch);
    std::sort(times.begin(), times.end());
    // The upper middle value for an even count: with 200 keys, index 100. The list of keys must
    // not be empty.
    figures.Median = times[times.size() / 2];
    figures.Worst = times.back();
    return figures;
}

void Report(const char* name, const TFigures& figures, std::size_t keystrokes) {
    std::printf("%-44s median %7.3f ms   worst %7.3f ms   (%zu keystrokes, %d unpainted)\n", name,
                figures.Median, figures.Worst, keystrokes, figures.Unpainted);
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the QApplication is constructed, since that is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // At least 2, so that each series holds a letter and the Backspace that removes it.
    const int keystrokes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const std::string base = dir.filePath("quorvane").toStdString();

    std::vector<THotKeyEntry> entries;
    for (int i = 0; i < EntryCount; ++i) {
        char description[32];
        // Zero padding makes text order match number order: "Entry 0002" sorts before "Entry
        // 0010", which unpadded numbers would not.
        std::snprintf(description, sizeof description, "Entry %04d", i);
        entries.push_back({description, "Execute Program", "true", "", "No"});
    }
    std::ofstream(DefinitionFileName(base), std::ios::binary) << EncodeDefinitionFile(entries);

    TTimerPool pool;
    TimerPool = &pool;
    TFakeMessageWindows windows;
    TFakeHotKeyService hotKeys(windows);
    TFakeTrayService tray(windows);
    TFakeKeyboard keyboard;
    TFakeProgramLauncher launcher;
    TFakeSessionManager session;
    TFakeTrash trash;
    TFakeRecentDocuments recent;
    TFakeProfileFile profile;
    TWriteThrough files;
    // The services are declared before the program that is handed them, so they are destroyed
    // after it.
    TTrayProgram program({windows, hotKeys, tray, keyboard,
                          TCommandServices{launcher, session, trash, recent, profile},
                          [](const std::string&) { return std::uint8_t{0}; }, base, files});
    TfrmHotkeyEdit& form = program.Editor();
    form.ShowEditor();
    auto* list = form.findChild<QTreeWidget*>("lvwHotkeys");
    auto* edit = form.findChild<QLineEdit*>("edtDescription");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QCoreApplication::processEvents();

    // Typing at the end of a description: the row moves a few places at most.
    edit->setCursorPosition(edit->text().size());
    // Even steps type an X and odd ones remove it, so the text alternates between two forms and
    // never grows by more than one character.
    std::vector<Qt::Key> typing;
    for (int i = 0; i < keystrokes; ++i)
        typing.push_back(i % 2 ? Qt::Key_Backspace : Qt::Key_X);
    Report("typing at the end (row stays near its place)",
           Measure(*edit, *list->viewport(), typing), typing.size());

    // A leading "Z" typed and taken back: the row jumps between the first and the last place.
    edit->setText("A");
    // setText leaves the cursor at the end, where a Z would give "AZ", still ahead of every
    // "Entry" row. From position 0 it gives "ZA", which sorts after them, and Backspace restores
    // "A".
    edit->setCursorPosition(0);
    QCoreApplication::processEvents();
    std::vector<Qt::Key> jumping;
    for (int i = 0; i < keystrokes; ++i)
        jumping.push_back(i % 2 ? Qt::Key_Backspace : Qt::Key_Z);
    Report("first letter changed (row jumps end to end)",
           Measure(*edit, *list->viewport(), jumping), jumping.size());
    return 0;
}
