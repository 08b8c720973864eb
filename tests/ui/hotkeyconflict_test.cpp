// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandexecution.h"
#include "dialogs_modal.h"
#include "fakehotkeyservice.h"
#include "fakemessagewindows.h"
#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"
#include "frmhotkeyerror.h"
#include "hotkeyconflict.h"
#include "syshotkey.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Tests how CheckHotKey decides whether the row being edited may take a hot-key text. A clash with
// another active row is put to the prompter, whose answer settles the matter; otherwise a new
// combination is tried on the desktop with a probe registration, and a refusal is reported. The
// table test runs this on fixed rows, a real TSysHotKey over fake services and a recording
// prompter, and compares the registrar before and after, because a probe must leave no trace. The
// last test takes the same paths through the real dialogs, answered by TModalAnswer.
constexpr unsigned CtrlAlt = MOD_CONTROL | MOD_ALT;

// Rows in row order; Alpha and Delta share a combination, Charlie's is inactive.
const std::vector<THotKeyEntry> Rows = {
    {"Alpha", "Execute Program", "a", "Ctrl+Alt+A", "Yes"},
    {"Bravo", "Execute Program", "b", "Ctrl+Alt+B", "Yes"},
    {"Charlie", "Execute Program", "c", "Ctrl+Alt+C", "No"},
    {"Delta", "Execute Program", "d", "Ctrl+Alt+A", "Yes"},
    {"Echo", "Execute Program", "e", "Ctrl+Alt+E", "yes"},
    {"Foxtrot", "Execute Program", "f", "", "Yes"},
};

// Continue is the answer to every conflict question and starts as false, the same as Reset.
// Questions and refusals are recorded separately, so a test can tell which path was taken.
class TRecordingPrompter : public THotKeyConflictPrompter {
public:
    bool ConfirmConflict(const std::string& entry, const std::string& message) override {
        Asked.push_back({entry, message});
        return Continue;
    }
    void ReportRefused() override { ++Refused; }

    bool Continue = false;
    std::vector<std::pair<std::string, std::string>> Asked;
    int Refused = 0;
};

// The registrar as the editor has it: always active, here still holding one hot key.
struct TRegistrar {
    TRegistrar() {
        HotKey.SetActive(true);
        // Gives the registrar something to lose: a probe that did not restore the earlier
        // registrations would show up in State.
        HotKey.AddEntry(static_cast<std::uint8_t>(GetHotKeyKeyCode("Win+Z")), hmWin);
    }
    using TState = std::vector<std::tuple<int, int, bool>>;
    // Copies the entries into plain tuples, so a snapshot taken before a check stays unchanged and
    // compares with ==.
    TState State() const {
        TState state;
        for (int i = 0; i < HotKey.EntryCount(); ++i)
            state.emplace_back(HotKey.Entry(i).KeyCode, HotKey.Entry(i).Modifiers,
                               HotKey.Entry(i).Registered);
        return state;
    }
    // The combinations asked of the desktop, in order.
    std::vector<std::pair<unsigned, int>> Asked() const {
        std::vector<std::pair<unsigned, int>> asked;
        // Releases are skipped, so the list grows only when something is registered, and its order
        // shows which request came first.
        for (const auto& call : Service.Calls)
            if (call.Register)
                asked.emplace_back(call.Hotkey.Modifiers, call.Hotkey.VirtualKey);
        return asked;
    }

    // The order of these members matters: each is built from those above it, and destruction runs
    // in reverse, so HotKey can still use the service and windows while it goes.
    TFakeMessageWindows Windows;
    TFakeHotKeyService Service{Windows};
    TSysHotKey HotKey{Windows, Service};
};

// The description is that of the later of the two clashing rows, whichever is being edited. Row 0
// taking row 1's combination and row 1 taking row 0's both name row 1.
std::string Message(const std::string& description) {
    return "If you continue the hotkey combination for '" + description + "' will not work.";
}

// Stands in for both interfaces that TCommandExecution asks for, which is why one object is passed
// twice. No command is run here, so the methods do nothing.
struct TOwner : TTrayIconStyleSwitch, TProgramWindows {
    void SwitchToAnimatedStyle() override {}
    void ShowEditor() override {}
    void ShowAbout() override {}
    void ShowHelpContents() override {}
};

} // namespace

class HotKeyConflictTest : public QObject {
    Q_OBJECT

private slots:
    void ChecksAgainstTheRowsAndTheDesktop_data() {
        // "current" is the zero-based index in Rows of the row being edited; the texts are
        // compared with those of the other rows.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<bool>("answer"); // Continue
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("entry"); // named in the dialog; empty: no dialog
        QTest::addColumn<QString>("named"); // in the message
        QTest::addColumn<bool>("probed");

        // B, later, takes A's: A in the label, B named. The first of Alpha and Delta is shown.
        QTest::newRow("later row takes earlier's, Continue")
            << 1 << "Ctrl+Alt+A" << false << true << true << "Alpha"
            << "Bravo" << false;
        // A, earlier, takes B's: B in the label and B named.
        QTest::newRow("earlier row takes later's, Reset")
            << 0 << "Ctrl+Alt+B" << false << false << false << "Bravo"
            << "Bravo" << false;
        // Alpha and Delta both hold this text; the question is asked once, about Alpha, the first
        // in row order.
        QTest::newRow("last row takes a shared one")
            << 5 << "Ctrl+Alt+A" << false << false << false << "Alpha"
            << "Foxtrot" << false;
        // The desktop would refuse this combination, but Continue ends the check before the
        // desktop is asked.
        QTest::newRow("Continue stores without a probe, even if held elsewhere")
            << 5 << "Ctrl+Alt+B" << true << true << true << "Bravo"
            << "Foxtrot" << false;
        // Its own registration holds it right after an apply: neither a clash nor a probe.
        QTest::newRow("own combination again") << 1 << "Ctrl+Alt+B" << true << false << true << ""
                                               << "" << false;
        // Foxtrot is active and its text is empty as well, yet two empty texts do not clash, and
        // there is nothing to probe.
        QTest::newRow("no key clashes with no other keyless row")
            << 0 << "" << false << false << true << ""
            << "" << false;
        // Charlie holds this text but is not active, so the rows raise no question and the desktop
        // alone decides.
        QTest::newRow("inactive row: the probe accepts")
            << 5 << "Ctrl+Alt+C" << false << false << true << ""
            << "" << true;
        QTest::newRow("inactive row: the probe refuses")
            << 5 << "Ctrl+Alt+C" << true << false << false << ""
            << "" << true;
        // Echo's state is "yes" in lower case, which does not count as active, so its combination
        // is free as far as the rows go.
        QTest::newRow("active only as exactly Yes")
            << 5 << "Ctrl+Alt+E" << false << false << true << ""
            << "" << true;
        QTest::newRow("texts compare case-sensitively")
            << 5 << "ctrl+alt+a" << false << false << true << ""
            << "" << true;
    }
    void ChecksAgainstTheRowsAndTheDesktop() {
        QFETCH(int, current);
        QFETCH(QString, text);
        QFETCH(bool, heldElsewhere);
        QFETCH(bool, answer);
        QFETCH(bool, accepted);
        QFETCH(QString, entry);
        QFETCH(QString, named);
        QFETCH(bool, probed);
        TRegistrar registrar;
        // For a letter the virtual-key code equals its capital's character code: "Ctrl+Alt+A"
        // gives 65. An empty text has no last character and must not reach back().
        const int virtualKey = text.isEmpty() ? 0 : text.back().toUpper().unicode();
        if (heldElsewhere)
            registrar.Service.HoldElsewhere(CtrlAlt, virtualKey);
        // The snapshots follow HoldElsewhere, so anything it changes is already part of the
        // starting state.
        const auto before = registrar.State();
        const auto registrations = registrar.Service.Registrations;
        const auto askedBefore = registrar.Asked();
        TRecordingPrompter prompter;
        prompter.Continue = answer;

        QCOMPARE(CheckHotKey(text.toStdString(), Rows, current, registrar.HotKey, prompter),
                 accepted);

        using TAsked = std::vector<std::pair<std::string, std::string>>;
        const TAsked expected = entry.isEmpty()
                                    ? TAsked{}
                                    : TAsked{{entry.toStdString(), Message(named.toStdString())}};
        QCOMPARE(prompter.Asked, expected);
        // A refusal is reported only when a probe ran and failed. A Reset at the conflict question
        // also rejects the text, but reports nothing.
        QCOMPARE(prompter.Refused, probed && !accepted ? 1 : 0);
        const auto asked = registrar.Asked();
        // A probe asks first; the registrar then registers what it held again.
        QCOMPARE(asked.size() > askedBefore.size(), probed);
        // The lower-case text does not start with this prefix and is left out; for the others, the
        // first request after the snapshot must be the probe itself.
        if (probed && text.startsWith("Ctrl+Alt+"))
            QCOMPARE(asked[askedBefore.size()], (std::pair<unsigned, int>{CtrlAlt, virtualKey}));
        // The probe is gone again, and the registrar's own hot key registered as before.
        QCOMPARE(registrar.State(), before);
        // Releasing and registering again may change the order, so the lists are compared as sets:
        // equal size, and each earlier combination present exactly once.
        QCOMPARE(registrar.Service.Registrations.size(), registrations.size());
        for (const auto& held : registrations)
            QCOMPARE(std::count_if(registrar.Service.Registrations.begin(),
                                   registrar.Service.Registrations.end(),
                                   [&](const auto& r) {
                                       return r.Modifiers == held.Modifiers &&
                                              r.VirtualKey == held.VirtualKey;
                                   }),
                     1);
    }

    // The registrar's own hot keys are another application's as far as the probe can tell.
    void ProbeRefusesWhatTheRegistrarHolds() {
        TRegistrar registrar;
        TRecordingPrompter prompter;
        const auto before = registrar.State();
        // No row uses Win+Z, so the check gets as far as the probe, which meets the registrar's
        // own registration.
        QVERIFY(!CheckHotKey("Win+Z", Rows, 5, registrar.HotKey, prompter));
        QCOMPARE(prompter.Refused, 1);
        QCOMPARE(registrar.State(), before);
    }

    void AsksWithTheRealDialogs() {
        TCommandList commands;
        TOwner owner;
        TFakeProgramLauncher launcher;
        TFakeSessionManager session;
        TFakeTrash trash;
        TFakeRecentDocuments recent;
        TFakeProfileFile profile;
        TCommandExecution execution(commands, owner, owner,
                                    {launcher, session, trash, recent, profile}, {}, "ini");
        QWidget editor;
        TfrmHotkeyError form(execution);
        THotKeyConflictDialogs dialogs(form, &editor);
        TRegistrar registrar;

        {
            // The answer is set up before CheckHotKey, because the call blocks while the dialog is
            // open. Done shows that the dialog really appeared.
            TModalAnswer<TfrmHotkeyError> reset([](TfrmHotkeyError& shown) {
                QCOMPARE(shown.findChild<QLabel*>("lblEntry")->text(), QString("Alpha"));
                QCOMPARE(shown.findChild<QLabel*>("lblDescription")->text(),
                         QString::fromStdString(Message("Delta")));
                QTest::mouseClick(shown.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
            });
            // Row 3 is Delta, which has this very text already. The question still comes, so the
            // other rows are compared before a row's own text is let through.
            QVERIFY(!CheckHotKey("Ctrl+Alt+A", Rows, 3, registrar.HotKey, dialogs));
            QVERIFY(reset.Done());
        }
        {
            TModalAnswer<TfrmHotkeyError> proceed([](TfrmHotkeyError& shown) {
                QTest::mouseClick(shown.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
            });
            QVERIFY(CheckHotKey("Ctrl+Alt+A", Rows, 3, registrar.HotKey, dialogs));
            QVERIFY(proceed.Done());
        }
        {
            // No row uses Q, so the conflict dialog is passed over and the refused probe brings up
            // the message box instead.
            registrar.Service.HoldElsewhere(CtrlAlt, 'Q');
            TModalAnswer<QMessageBox> refused([&](QMessageBox& box) {
                QCOMPARE(box.text(),
                         QString("This hotkey combination is in use by another application."));
                QCOMPARE(box.windowTitle(), QString("Hotkey combination error"));
                QCOMPARE(box.icon(), QMessageBox::Information);
                QCOMPARE(box.standardButtons(), QMessageBox::Ok);
                QCOMPARE(box.parentWidget(), &editor);
                box.button(QMessageBox::Ok)->click();
            });
            QVERIFY(!CheckHotKey("Ctrl+Alt+Q", Rows, 3, registrar.HotKey, dialogs));
            QVERIFY(refused.Done());
        }
        {
            // Descriptions from a file written on Windows show as Windows-1252.
            const std::vector<THotKeyEntry> rows = {
                {"Caf\xe9", "Execute Program", "a", "Ctrl+Alt+A", "Yes"},
                {"Na\xefve", "Execute Program", "b", "", "Yes"}};
            // Bytes E9 and EF do not form valid UTF-8 in these names, so they are read as
            // Windows-1252, where they are é and ï.
            TModalAnswer<TfrmHotkeyError> shown([](TfrmHotkeyError& form) {
                QCOMPARE(form.findChild<QLabel*>("lblEntry")->text(), QString::fromUtf8("Café"));
                QCOMPARE(form.findChild<QLabel*>("lblDescription")->text(),
                         QString::fromStdString(Message("Naïve")));
                QTest::mouseClick(form.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
            });
            // Row 1 is edited and row 0 holds the text: the label shows row 0, while the message
            // names row 1, the later one.
            QVERIFY(!CheckHotKey("Ctrl+Alt+A", rows, 1, registrar.HotKey, dialogs));
            QVERIFY(shown.Done());
        }
    }
};

// Needs a QApplication made by the caller, since the last test opens real dialogs. Zero means that
// all tests passed.
int RunHotKeyConflictTests(int argc, char** argv) {
    HotKeyConflictTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hotkeyconflict_test.moc"
