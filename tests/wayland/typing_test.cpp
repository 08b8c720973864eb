// SPDX-License-Identifier: GPL-3.0-or-later
// Typing through the remote desktop portal on a headless weston: quorvane --type and the tray
// program's --play-keys against the stand-in portal, read back from the keysyms it recorded.
// Runs under with-weston --portal.
#include "keysymactions.h"
#include "standinportal.h"
#include "testtools.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The remote desktop portal's part of the record, and the closing of its sessions.
std::vector<QJsonObject> RemoteRecords(const QString& member) {
    // An entry counts if its interface is the remote desktop one or its path holds
    // "quorvane_typing". The second test catches Close, which is called on a session object and so
    // carries another interface.
    std::vector<QJsonObject> remote;
    for (QJsonObject& record : TStandinPortal::Records(member))
        if (record.value("interface").toString() == TStandinPortal::RemoteDesktop ||
            record.value("path").toString().contains("quorvane_typing"))
            remote.push_back(std::move(record));
    return remote;
}

// The record grows over the whole run, so tests take a count first and then compare against that
// count, not against zero.
std::size_t RecordCount(const QString& member) {
    return RemoteRecords(member).size();
}

// The keysyms the portal was sent, from the record's index first on.
std::vector<TKeysymAction> SentKeysyms(std::size_t first = 0) {
    // The index first usually comes from RecordCount, which filters by interface. It fits this
    // unfiltered list because keysym calls belong to the remote desktop interface, so both count
    // the same entries.
    const auto records = TStandinPortal::Records(QStringLiteral("NotifyKeyboardKeysym"));
    std::vector<TKeysymAction> sent;
    // When nothing was sent since first was taken, the loop does not run and the result is empty.
    for (std::size_t i = first; i < records.size(); ++i)
        sent.push_back({static_cast<std::uint32_t>(records[i].value("keysym").toInteger()),
                        records[i].value("state").toInt() == 1});
    return sent;
}

// Keys pressed more often than released, by keysym.
std::map<std::uint32_t, int> KeysLeftDown(const std::vector<TKeysymAction>& sent) {
    // A new key starts at 0. Shift down, x down, x up gives Shift 1 and x 0, and dropping the
    // zeros leaves Shift alone. A key released more often than pressed stays too, with a negative
    // count.
    std::map<std::uint32_t, int> down;
    for (const auto& action : sent)
        down[action.Keysym] += action.Press ? 1 : -1;
    std::erase_if(down, [](const auto& key) { return key.second == 0; });
    return down;
}

class PortalTyping : public testing::Test {
protected:
    // The portal outlives each test, so refusal and hiding are undone here, where they are reached
    // even after a failed assertion.
    void TearDown() override {
        Portal.SetRefusal(TStandinPortal::RemoteDesktop, 0);
        Portal.Show();
    }
    TStandinPortal Portal;
};

TEST_F(PortalTyping, TypeSendsEveryCharacterAsItsKeysymInOrder) {
    // A Unicode keysym is 0x1000000 plus the code point: 漢 is U+6F22, hence 0x1006F22.
    const struct {
        std::string Keys;
        std::vector<TKeysymAction> Expected;
    } cases[] = {
        {"Hello, World!", Taps("Hello, World!")},
        // Latin-1 and the Greek capital omega have older keysyms; the others are Unicode ones.
        {"é€Ω漢", TapsOf({XKB_KEY_eacute, XKB_KEY_EuroSign, XKB_KEY_Greek_OMEGA, 0x1006F22})},
        {"^a", With(XKB_KEY_Control_L, Tap(XKB_KEY_a))},
        {"+{TAB}", With(XKB_KEY_Shift_L, Tap(XKB_KEY_Tab))},
        {"~", Tap(XKB_KEY_Return)},
    };
    for (const auto& row : cases) {
        // Counts are taken anew for each row, so a row is compared with its own keysyms and not
        // with those of the rows before.
        const std::size_t before = RecordCount("NotifyKeyboardKeysym");
        const std::size_t sessionsBefore = RecordCount("Start");
        const TRun typed = RunTool(QUORVANE_BINARY, {"--type", QString::fromStdString(row.Keys)});
        EXPECT_EQ(typed.Status, 0) << row.Keys << ": " << typed.Errors.toStdString();
        EXPECT_EQ(SentKeysyms(before), row.Expected) << row.Keys;
        EXPECT_EQ(RecordCount("Start"), sessionsBefore + 1) << row.Keys;
    }
    // A keyboard and nothing else is asked for.
    for (const QJsonObject& selected : RemoteRecords("SelectDevices"))
        EXPECT_EQ(selected.value("args").toArray().at(1).toObject().value("types").toInt(), 1);
}

TEST_F(PortalTyping, RefusedOrMissingPortalGivesResultOneAndTypesNothing) {
    Portal.SetRefusal(TStandinPortal::RemoteDesktop, 1);
    const std::size_t before = RecordCount("NotifyKeyboardKeysym");
    const TRun refused = RunTool(QUORVANE_BINARY, {"--type", "abc"});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_TRUE(refused.Errors.contains("refused")) << refused.Errors.toStdString();

    // The refusal is lifted before hiding, so that the second failure can come from the missing
    // portal alone.
    Portal.SetRefusal(TStandinPortal::RemoteDesktop, 0);
    Portal.Hide();
    const TRun missing = RunTool(QUORVANE_BINARY, {"--type", "abc"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_TRUE(missing.Errors.contains("no remote desktop portal"))
        << missing.Errors.toStdString();
    // One check covers both failed runs, as the count was taken before the first.
    EXPECT_EQ(RecordCount("NotifyKeyboardKeysym"), before);

    // The string is still checked first.
    EXPECT_EQ(RunTool(QUORVANE_BINARY, {"--type", "{FOO}"}).Status, 2);
}

// The tray program: a copy with its own definition file, typing on request of --play-keys.
class PortalPlayKeys : public PortalTyping {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // Two tab-separated rows, which --play-keys picks by index from 0: row 0 is the long text,
        // a y and 3000 times "+x", and row 1 is "Hi~".
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(),
                             "Greeting\tExecute Program\ty" + QByteArray("+x").repeated(LongText) +
                                 "\tCtrl+Alt+J\tYes\n"
                                 "Short\tExecute Program\tHi~\tCtrl+Alt+K\tYes\n");
        ASSERT_FALSE(Binary.isEmpty());
        // Both counts are taken before the program starts, so a session opened during its start
        // would show up in the tests.
        SessionsBefore = RecordCount("CreateSession");
        ClosesBefore = RecordCount("Close");
        Program = std::make_unique<QProcess>();
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        // A later --play-keys process hands its request to this instance, so the instance must
        // answer before a test goes on.
        ASSERT_TRUE(WaitFor([] { return InstanceAnswers(); }))
            << Program->readAllStandardError().toStdString();
    }
    void TearDown() override {
        // The program ends while the portal is still as the test left it; the base class restores
        // the portal afterwards.
        EXPECT_TRUE(EndProgram(Program.get()));
        PortalTyping::TearDown();
    }

    // Shift goes down before each x: some batches end with it held.
    static constexpr int LongText = 3000;
    QTemporaryDir Dir;
    QString Binary;
    std::unique_ptr<QProcess> Program;
    std::size_t SessionsBefore = 0;
    std::size_t ClosesBefore = 0;
};

TEST_F(PortalPlayKeys, OneSessionMadeOnTheFirstRequestServesTheRun) {
    EXPECT_EQ(RecordCount("CreateSession"), SessionsBefore)
        << "a session made before it was needed";
    const std::size_t sessions = RecordCount("Start");
    const std::size_t before = RecordCount("NotifyKeyboardKeysym");
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(RunTool(Binary, {"--play-keys", "1"}).Status, 0);
        // H, i and Return make a press and a release each, so a round adds 6 actions: 6 after the
        // first and 12 after the second. Waiting for them keeps the rounds from overlapping.
        const std::size_t expected = 6 * static_cast<std::size_t>(round + 1);
        ASSERT_TRUE(WaitFor([&] { return SentKeysyms(before).size() >= expected; }));
    }
    auto twice = Taps("Hi");
    for (const auto& action : Tap(XKB_KEY_Return))
        twice.push_back(action);
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(SentKeysyms(before), twice);
    EXPECT_EQ(RecordCount("CreateSession"), SessionsBefore + 1);
    EXPECT_EQ(RecordCount("Start"), sessions + 1);
}

TEST_F(PortalPlayKeys, SigtermWhileTypingLeavesNoKeyDown) {
    const std::size_t before = RecordCount("NotifyKeyboardKeysym");
    ASSERT_EQ(RunTool(Binary, {"--play-keys", "0"}).Status, 0);
    // More than 20 actions show that typing is well under way, with Shift already pressed several
    // times, before the signal is sent.
    ASSERT_TRUE(WaitFor([&] { return SentKeysyms(before).size() > 20; }));
    Program->terminate();
    ASSERT_TRUE(Program->waitForFinished(10000));
    // QProcess reports a process killed by a signal as CrashExit, so NormalExit means the program
    // handled SIGTERM and left by itself.
    EXPECT_EQ(Program->exitStatus(), QProcess::NormalExit);
    const auto sent = SentKeysyms(before);
    // The full text would be 12002 actions: 2 for the y, then 4 for each of 3000 "+x" (Shift down,
    // x down, x up, Shift up).
    EXPECT_LT(sent.size(), 2u + 4u * LongText) << "typing was not cut short";
    EXPECT_TRUE(KeysLeftDown(sent).empty());
    EXPECT_EQ(RecordCount("Close"), ClosesBefore + 1) << "the session was not closed";
}

TEST_F(PortalPlayKeys, RefusedConsentIsToldOnceAndTheProgramGoesOn) {
    Portal.SetRefusal(TStandinPortal::RemoteDesktop, 1);
    const std::size_t before = RecordCount("NotifyKeyboardKeysym");
    const std::size_t starts = RecordCount("Start");
    // The status is 0 although consent will be refused: this process passes the request on, and
    // the refusal is told on the running program's own error output.
    EXPECT_EQ(RunTool(Binary, {"--play-keys", "1"}).Status, 0);
    ASSERT_TRUE(WaitFor([&] { return RecordCount("Start") == starts + 1; }));
    QByteArray errors;
    // Each read drains the pipe and the message may arrive in pieces, so the pieces are joined
    // before the search.
    EXPECT_TRUE(
        WaitFor([&] { return (errors += Program->readAllStandardError()).contains("refused"); }));
    // Not asked again within the run.
    EXPECT_EQ(RunTool(Binary, {"--play-keys", "1"}).Status, 0);
    EXPECT_TRUE(InstanceAnswers());
    EXPECT_EQ(RecordCount("Start"), starts + 1);
    EXPECT_EQ(RecordCount("NotifyKeyboardKeysym"), before);
    EXPECT_EQ(Program->state(), QProcess::Running);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
