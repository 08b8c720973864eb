// SPDX-License-Identifier: GPL-3.0-or-later
// The GlobalShortcuts hot key service and the registrar over it, against the stand-in portal.
// Runs under with-weston --portal.
#include "portalhotkeyservice.h"
#include "qtmessagewindows.h"
#include "standinportal.h"
#include "syshotkey.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TTriggerCase {
    unsigned Modifiers;
    int VirtualKey;
    const char* Trigger;
};

// PreferredTrigger is static, so the table needs no session. Modifiers come out in the order CTRL,
// ALT, SHIFT, LOGO, then the key's name: 0x78 is eight past F1 at 0x70, so with MOD_SHIFT and
// MOD_WIN it gives SHIFT+LOGO+F9. Letters are named in lower case, and a key of 0 gives an empty
// trigger even with a modifier set.
TEST(PreferredTrigger, FollowsTheShortcutsSyntax) {
    const TTriggerCase cases[] = {
        {MOD_CONTROL | MOD_ALT, 'N', "CTRL+ALT+n"},
        {MOD_SHIFT | MOD_WIN, 0x78, "SHIFT+LOGO+F9"},
        {MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN, 'Z', "CTRL+ALT+SHIFT+LOGO+z"},
        {MOD_CONTROL, '1', "CTRL+1"},
        {MOD_ALT, 97, "ALT+KP_1"}, // numeric keypad 1
        {MOD_CONTROL, 106, "CTRL+KP_Multiply"},
        {MOD_CONTROL, 36, "CTRL+Home"},
        {MOD_CONTROL | MOD_SHIFT, 33, "CTRL+SHIFT+Prior"}, // Page Up
        {MOD_WIN, 32, "LOGO+space"},
        {0, 0x87, "F24"},
        {MOD_CONTROL, 0, ""}, // no key: never bound
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPortalHotKeyService::PreferredTrigger(c.Modifiers, c.VirtualKey), c.Trigger)
            << c.Trigger;
}

// KeyCode is not a virtual key as in the table above: N is 47 here and 'N' (78) there. Description
// serves as the shortcut's id at the portal, so it must differ between the entries of one list.
struct TEntry {
    std::uint8_t KeyCode; // registrar key code
    THotKeyModifiers Modifiers;
    std::string Description;
};

// Registrar key codes: A is 34, so N is 47; digits start at 24; F1 at 76.
const std::vector<TEntry> Entries = {
    {47, hmCtrl | hmAlt, "Editor"},
    {84, hmShift | hmWin, "Backup now"}, // F9
    {60 + 1, hmAlt, "Keypad one"},       // numeric keypad 1
    {25, hmCtrl, "Digit one"},
};

class PortalHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        Registrar.SetActive(true);
        Registrar.OnHotKey = [this](TSysHotKey&, int index) { Fired.push_back(index); };
    }
    // Show puts the portal back on the bus after a test that hid it. The wait for an empty session
    // list keeps a leftover session out of the next test's counts.
    void TearDown() override {
        Portal.Reset();
        Registrar.ClearEntries();
        Portal.Show();
        TStandinPortal::WaitFor([this] { return Portal.Sessions().isEmpty(); });
    }

    // An activation pass: the registrar emptied and filled in order, then the event loop.
    void Activate(const std::vector<TEntry>& entries) {
        // Both counts are taken before the registrar is touched, so records of an earlier pass
        // cannot satisfy the wait. With 1 bind and 2 responses already there, it needs at least 2
        // and 4.
        const auto binds = TStandinPortal::Records("BindShortcuts").size();
        const auto responses = TStandinPortal::Records("Response").size();
        Registrar.ClearEntries();
        for (const TEntry& entry : entries)
            Registrar.AddNamedEntry(entry.KeyCode, entry.Modifiers, entry.Description);
        // A session made and bound (two responses), and the answer taken in.
        TStandinPortal::WaitFor([&] {
            // back() needs a non-empty list. A refused shortcut has a value too, the empty string,
            // so it does not hold up the wait. The wait's result is dropped, so a timeout shows
            // only in the checks that follow.
            return TStandinPortal::Records("BindShortcuts").size() > binds &&
                   TStandinPortal::Records("Response").size() >= responses + 2 &&
                   Service.DesktopTrigger(entries.back().Description).has_value();
        });
    }

    // The second argument of the latest BindShortcuts call, an array of [id, options] pairs in
    // registrar order; empty when nothing was ever bound.
    static QJsonArray LastBound() {
        const auto binds = TStandinPortal::Records("BindShortcuts");
        return binds.empty() ? QJsonArray() : binds.back()["args"].toArray()[1].toArray();
    }

    // The order of these members matters: Service is built from Windows, and Registrar from both,
    // so they must be constructed before it and destroyed after it.
    TStandinPortal Portal;
    TQtMessageWindows Windows;
    TPortalHotKeyService Service{Windows, nullptr};
    TSysHotKey Registrar{Windows, Service};
    std::vector<int> Fired;
};

TEST_F(PortalHotKeys, APassBindsOneShortcutPerEntryInBothPlaces) {
    Activate(Entries);
    const QJsonArray expected = {
        QJsonArray{"Editor",
                   QJsonObject{{"description", "Editor"}, {"preferred_trigger", "CTRL+ALT+n"}}},
        QJsonArray{"Backup now", QJsonObject{{"description", "Backup now"},
                                             {"preferred_trigger", "SHIFT+LOGO+F9"}}},
        QJsonArray{"Keypad one",
                   QJsonObject{{"description", "Keypad one"}, {"preferred_trigger", "ALT+KP_1"}}},
        QJsonArray{"Digit one",
                   QJsonObject{{"description", "Digit one"}, {"preferred_trigger", "CTRL+1"}}},
    };
    EXPECT_EQ(LastBound(), expected);
    const auto sessions = TStandinPortal::Records("CreateSession");
    ASSERT_FALSE(sessions.empty());
    // CreateSession carries the same shortcut list in its options as BindShortcuts does in its
    // arguments, so both must match the one expected array.
    const QJsonObject options = sessions.back()["args"].toArray()[0].toObject();
    EXPECT_EQ(options["session_handle_token"].toString(), "quorvane");
    EXPECT_EQ(options["shortcuts"].toArray(), expected);
    EXPECT_EQ(Service.DesktopTrigger("Backup now"), "SHIFT+LOGO+F9");
    EXPECT_EQ(Portal.Sessions().size(), 1);
}

TEST_F(PortalHotKeys, ActivatedFiresTheRegistrarOnceWithTheIndex) {
    Activate(Entries);
    ASSERT_EQ(Portal.Activate("Keypad one"), 1u);
    ASSERT_TRUE(TStandinPortal::WaitFor([&] { return !Fired.empty(); }));
    Portal.Deactivate("Keypad one");
    // A condition that is never true makes this a fixed 200 ms of event loop, time for a second
    // firing, such as one on release, to reach Fired.
    TStandinPortal::WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Fired, std::vector<int>{2});
}

// Indexes follow the edited list while ids stay: "Backup now" moves from 1 to 0, and "Browser",
// added after three remaining entries, fires as 3.
TEST_F(PortalHotKeys, ApplyClosesTheSessionAndBindsAnewKeepingIds) {
    Activate(Entries);
    const QStringList first = Portal.Sessions();
    auto edited = Entries;
    edited.erase(edited.begin()); // "Editor" removed: the others move up
    edited.push_back({35, hmCtrl | hmShift, "Browser"});
    Activate(edited);

    const auto closes = TStandinPortal::Records("Close");
    ASSERT_FALSE(closes.empty());
    EXPECT_EQ(closes.back()["path"].toString(), first.value(0));
    EXPECT_EQ(LastBound().size(), 4);
    EXPECT_EQ(LastBound()[0].toArray()[0].toString(), "Backup now");
    EXPECT_EQ(LastBound()[3].toArray()[0].toString(), "Browser");
    EXPECT_EQ(Portal.Sessions().size(), 1);

    ASSERT_EQ(Portal.Activate("Browser"), 1u);
    ASSERT_TRUE(TStandinPortal::WaitFor([&] { return !Fired.empty(); }));
    EXPECT_EQ(Fired, std::vector<int>{3});
}

TEST_F(PortalHotKeys, ApplyMakesTheNewSessionOnlyOnceTheOldOneIsClosed) {
    Activate(Entries);
    // The frontend takes its time over a Close; the session keeps its handle until then.
    Portal.SetCloseDelay(std::chrono::milliseconds(300));
    auto edited = Entries;
    edited.push_back({35, hmCtrl | hmShift, "Browser"});
    Activate(edited);

    const auto gone = TStandinPortal::Records("SessionGone");
    const auto made = TStandinPortal::Records("CreateSession");
    ASSERT_FALSE(gone.empty());
    ASSERT_GE(made.size(), 2u);
    // The last session may be created no earlier than the old one was gone, because both use the
    // same handle token. The 300 ms delay makes a creation that does not wait show up as an
    // earlier time.
    EXPECT_GE(made.back()["time"].toDouble(), gone.back()["time"].toDouble());
    EXPECT_EQ(Service.DesktopTrigger("Browser"), "CTRL+SHIFT+b");
    ASSERT_EQ(Portal.Activate("Browser"), 1u);
    ASSERT_TRUE(TStandinPortal::WaitFor([&] { return !Fired.empty(); }));
    EXPECT_EQ(Fired, std::vector<int>{4});
}

// Switching off and on without returning to the event loop leaves the same entries, so no further
// bind may be recorded.
TEST_F(PortalHotKeys, AnUnchangedPassKeepsTheSession) {
    Activate(Entries);
    const auto binds = TStandinPortal::Records("BindShortcuts").size();
    Registrar.SetActive(false);
    Registrar.SetActive(true);
    TStandinPortal::WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(TStandinPortal::Records("BindShortcuts").size(), binds);
}

TEST_F(PortalHotKeys, ARefusedShortcutIsNotRegisteredAndAReassignedOneShowsItsTrigger) {
    Portal.RefuseShortcut("Editor");
    Portal.Reassign("Backup now", "Ctrl+Alt+B");
    Activate(Entries);
    EXPECT_EQ(Service.DesktopTrigger("Editor"), "");
    EXPECT_EQ(Service.DesktopTrigger("Backup now"), "Ctrl+Alt+B");
    EXPECT_EQ(Service.DesktopTrigger("Keypad one"), "ALT+KP_1");

    // The conflict check's probe learns what the desktop said.
    const TSysHotKeyItem probe = Registrar.AddEntry(47, hmCtrl | hmAlt);
    // The probe asks for Ctrl+Alt+N, which the portal refused for "Editor", so it must come back
    // unregistered. It is the last entry, and deleting it leaves the four original indexes as they
    // were.
    EXPECT_FALSE(probe.Registered);
    Registrar.DeleteEntry(Registrar.EntryCount() - 1);

    // The user changes a trigger in the desktop's settings while the session runs.
    Portal.Reassign("Keypad one", "Alt+Num+1");
    EXPECT_TRUE(TStandinPortal::WaitFor(
        [&] { return Service.DesktopTrigger("Keypad one") == "Alt+Num+1"; }));
}

// Activate is not used here, since its wait for a bind could end only by timing out. No answer at
// all is nullopt, unlike the empty string of a single refused shortcut.
TEST_F(PortalHotKeys, ARefusedSessionBindsNothingAndCrashesNothing) {
    Portal.SetRefusal(TStandinPortal::GlobalShortcuts, 1);
    const auto before = TStandinPortal::Records("CreateSession").size();
    Registrar.AddNamedEntry(47, hmCtrl, "Refused");
    ASSERT_TRUE(TStandinPortal::WaitFor(
        [&] { return TStandinPortal::Records("CreateSession").size() > before; }));
    // The record shows only that the call was made; this gives the refusal time to arrive and a
    // wrong bind time to happen.
    TStandinPortal::WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(Portal.Sessions().isEmpty());
    EXPECT_EQ(Service.DesktopTrigger("Refused"), std::nullopt);
    EXPECT_TRUE(Service.LeftToDesktopSettings());
}

TEST_F(PortalHotKeys, BindsAgainWhenThePortalComesBackOrClosesTheSession) {
    Portal.Hide();
    Registrar.ClearEntries();
    Registrar.AddNamedEntry(47, hmCtrl | hmAlt, "Editor");
    TStandinPortal::WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(Portal.Sessions().isEmpty());
    EXPECT_TRUE(Service.LeftToDesktopSettings());

    Portal.Show(); // the portal appears on the bus
    ASSERT_TRUE(TStandinPortal::WaitFor([&] { return Portal.Sessions().size() == 1; }));
    ASSERT_TRUE(
        TStandinPortal::WaitFor([&] { return Service.DesktopTrigger("Editor") == "CTRL+ALT+n"; }));

    EXPECT_FALSE(Service.LeftToDesktopSettings());
    // The portal ends the session itself, with the registrar untouched, so the new session must
    // come from the service's own reaction.
    ASSERT_EQ(Portal.CloseSessions(TStandinPortal::GlobalShortcuts), 1u);
    ASSERT_TRUE(TStandinPortal::WaitFor([&] { return Portal.Sessions().size() == 1; }));
    ASSERT_TRUE(
        TStandinPortal::WaitFor([&] { return Service.DesktopTrigger("Editor") == "CTRL+ALT+n"; }));
    EXPECT_EQ(Portal.Activate("Editor"), 1u);
    EXPECT_TRUE(TStandinPortal::WaitFor([&] { return Fired == std::vector<int>{0}; }));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
