// SPDX-License-Identifier: GPL-3.0-or-later
// The remote desktop player itself, driven by keystroke playback, against the stand-in portal on
// the private bus: no event loop blocked while the session is made, one notification when the
// desktop refuses, a session the desktop closes replaced on the next string.
// Runs under with-weston --portal.
#include "fakedesktopnotifications.h"
#include "keyplayback.h"
#include "keysymkeyboard.h"
#include "portaljournalplayer.h"
#include "standinportal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::size_t Sent() {
    return TStandinPortal::Records(QStringLiteral("NotifyKeyboardKeysym")).size();
}

std::size_t Remote(const QString& member) {
    std::size_t count = 0;
    for (const QJsonObject& record : TStandinPortal::Records(member))
        count += record.value("interface").toString() == TStandinPortal::RemoteDesktop;
    return count;
}

class PortalJournalPlayer : public testing::Test {
protected:
    void SetUp() override {
        Player =
            std::make_unique<TPortalJournalPlayer>(QDBusConnection::sessionBus(), &Notifications);
        SetPlaybackServices({&Keyboard, Player.get(), [] { return std::uint32_t{0}; }});
    }
    void TearDown() override {
        SetPlaybackServices({});
        Player.reset();
        Portal.SetRefusal(TStandinPortal::RemoteDesktop, 0);
    }
    bool TypedAll() {
        return TStandinPortal::WaitFor([this] { return Player->IsIdle(); });
    }

    TStandinPortal Portal;
    TKeysymKeyboard Keyboard;
    TFakeDesktopNotifications Notifications;
    std::unique_ptr<TPortalJournalPlayer> Player;
};

TEST_F(PortalJournalPlayer, EventsWaitForTheSessionWithoutBlockingTheLoop) {
    const std::size_t before = Sent();
    const std::size_t starts = Remote("Start");
    ASSERT_EQ(PlayKeyString("abc"), PlayStarted);
    // The portal has not even seen the request yet: it answers from its own loop.
    EXPECT_EQ(Remote("Start"), starts);
    EXPECT_FALSE(Player->IsIdle());
    ASSERT_TRUE(TypedAll());
    EXPECT_EQ(Sent(), before + 6);
    EXPECT_EQ(Remote("Start"), starts + 1);

    ASSERT_EQ(PlayKeyString("d"), PlayStarted);
    ASSERT_TRUE(TypedAll());
    EXPECT_EQ(Sent(), before + 8);
    EXPECT_EQ(Remote("Start"), starts + 1) << "the session serves every string";
    EXPECT_TRUE(Notifications.Shown.empty());
}

TEST_F(PortalJournalPlayer, RefusalIsToldOnceAndLaterStringsFailAtOnce) {
    Portal.SetRefusal(TStandinPortal::RemoteDesktop, 1);
    const std::size_t before = Sent();
    ASSERT_EQ(PlayKeyString("abc"), PlayStarted);
    ASSERT_TRUE(TypedAll());
    EXPECT_TRUE(Player->Refused());
    ASSERT_EQ(Notifications.Shown.size(), 1u);
    EXPECT_NE(Notifications.Shown[0].Body.find("refused"), std::string::npos);

    // Playback has ended, so the next string is taken, and refused at once.
    EXPECT_EQ(PlayKeyString("abc"), PlayHookNotSet);
    EXPECT_EQ(PlayKeyString("{FOO}"), PlayInvalidToken);
    EXPECT_EQ(Notifications.Shown.size(), 1u);
    EXPECT_EQ(Sent(), before);
}

TEST_F(PortalJournalPlayer, SessionClosedByTheDesktopIsMadeAnewForTheNextString) {
    ASSERT_EQ(PlayKeyString("a"), PlayStarted);
    ASSERT_TRUE(TypedAll());
    const std::size_t sessions = Remote("CreateSession");
    ASSERT_EQ(Portal.CloseSessions(TStandinPortal::RemoteDesktop), 1u);
    // Closed came before the control call's answer, so it is already queued here.
    QCoreApplication::processEvents();
    const std::size_t before = Sent();
    ASSERT_EQ(PlayKeyString("b"), PlayStarted);
    ASSERT_TRUE(TypedAll());
    EXPECT_EQ(Remote("CreateSession"), sessions + 1);
    EXPECT_EQ(Sent(), before + 2);
    EXPECT_TRUE(Notifications.Shown.empty());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
