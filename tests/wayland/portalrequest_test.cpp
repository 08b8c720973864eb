// SPDX-License-Identifier: GPL-3.0-or-later
// The Request/Response round trip against the stand-in portal. Runs under with-weston --portal.
#include "portalrequest.h"
#include "standinportal.h"

#include <QCoreApplication>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QString CreateSession = QStringLiteral("CreateSession");

// The tests give their sessions different tokens, so one session's answer can be told from
// another's.
class PortalRequest : public ::testing::Test {
protected:
    void TearDown() override { Portal.Reset(); }

    // Creates a GlobalShortcuts session with the given token and waits for the answer.
    std::optional<TPortalResponse> CreateShortcutsSession(const QString& sessionToken) {
        // The call returns before it is answered, and the callback fills this in while WaitFor
        // runs the loop. It stays empty if the wait times out, so callers assert that it has a
        // value before they read it.
        std::optional<TPortalResponse> answer;
        TPortalRequest::Call(QDBusConnection::sessionBus(), TStandinPortal::GlobalShortcuts,
                             CreateSession, {},
                             {{QStringLiteral("session_handle_token"), sessionToken}}, &Context,
                             [&answer](const TPortalResponse& response) { answer = response; });
        TStandinPortal::WaitFor([&] { return answer.has_value(); });
        return answer;
    }

    TStandinPortal Portal;
    // The callbacks are tied to this object's life: once it is destroyed, no answer is delivered.
    QObject Context;
};

TEST_F(PortalRequest, PathsFollowTheSenderRule) {
    const QString sender = QDBusConnection::sessionBus().baseService(); // ":1.N"
    // The expected element is worked out here on its own: ":1.42" becomes "1.42", then "1_42".
    // Request and session paths share it and differ only in the directory.
    QString element = sender.mid(1);
    element.replace(QLatin1Char('.'), QLatin1Char('_'));
    EXPECT_EQ(TPortalRequest::SenderElement(QDBusConnection::sessionBus()), element);
    EXPECT_EQ(TPortalRequest::RequestPath(QDBusConnection::sessionBus(), "t"),
              "/org/freedesktop/portal/desktop/request/" + element + "/t");
    EXPECT_EQ(TPortalRequest::SessionPath(QDBusConnection::sessionBus(), "s"),
              "/org/freedesktop/portal/desktop/session/" + element + "/s");
}

// The stand-in answers on the main loop right after the call returns: an answer taken from the
// signal proves the subscription was in place in time.
TEST_F(PortalRequest, TakesTheResultsFromTheResponse) {
    const auto answer = CreateShortcutsSession(QStringLiteral("predicted"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Code, TPortalResponse::Success) << answer->Error.toStdString();
    // The handle in the answer must equal the path worked out from the token alone, so a caller
    // can name its session in advance.
    EXPECT_EQ(answer->Results.value("session_handle").value<QDBusObjectPath>().path(),
              TPortalRequest::SessionPath(QDBusConnection::sessionBus(), "predicted"));

    const auto calls = TStandinPortal::Records(CreateSession);
    ASSERT_FALSE(calls.empty());
    const auto options = calls.back()["args"].toArray()[0].toObject();
    // The test passes no handle_token, so this one was added by TPortalRequest, which needs it to
    // know the request's path before the call.
    EXPECT_TRUE(options["handle_token"].toString().startsWith("quorvane_"));
}

TEST_F(PortalRequest, FollowsAReturnedPathOtherThanThePredictedOne) {
    Portal.SetOtherRequestPaths(true);
    const auto answer = CreateShortcutsSession(QStringLiteral("elsewhere"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Code, TPortalResponse::Success);
    EXPECT_FALSE(answer->Results.value("session_handle").value<QDBusObjectPath>().path().isEmpty());
}

TEST_F(PortalRequest, PassesRefusalsOn) {
    // The code becomes part of the token, which gives each round a session name of its own.
    for (const unsigned code : {TPortalResponse::Cancelled, TPortalResponse::Failed}) {
        Portal.SetRefusal(TStandinPortal::GlobalShortcuts, code);
        const auto answer = CreateShortcutsSession(QStringLiteral("refused%1").arg(code));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Code, code);
        // A refusal is still an ordinary answer: the callback runs with the portal's code
        // unchanged and no results.
        EXPECT_TRUE(answer->Results.isEmpty());
    }
}

TEST_F(PortalRequest, AFailedCallIsAnErrorResponse) {
    std::optional<TPortalResponse> answer;
    // No object offers this interface, so the call itself fails and no Response signal will
    // follow. The callback must therefore be run from the error reply, or the caller would wait
    // for ever.
    TPortalRequest::Call(QDBusConnection::sessionBus(), QStringLiteral("org.example.NoSuchPortal"),
                         CreateSession, {}, {}, &Context,
                         [&answer](const TPortalResponse& response) { answer = response; });
    ASSERT_TRUE(TStandinPortal::WaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->Code, TPortalResponse::Failed);
    EXPECT_FALSE(answer->Error.isEmpty());
}

TEST_F(PortalRequest, NoAnswerReachesADestroyedContext) {
    int answers = 0;
    auto context = std::make_unique<QObject>();
    TPortalRequest::Call(QDBusConnection::sessionBus(), TStandinPortal::GlobalShortcuts,
                         CreateSession, {},
                         {{QStringLiteral("session_handle_token"), QStringLiteral("gone")}},
                         context.get(), [&answers](const TPortalResponse&) { ++answers; });
    // The context goes before the test runs the event loop again, while the answer is still to
    // come.
    context.reset();
    // The session is made all the same; wait until the stand-in has answered.
    ASSERT_TRUE(TStandinPortal::WaitFor([&] {
        // The records may also hold responses to other calls, so the one for this session is
        // picked out by its handle, which ends in the token.
        for (const auto& signal : TStandinPortal::Records("Response"))
            if (signal["args"].toArray()[1].toObject()["session_handle"].toString().endsWith(
                    "/gone"))
                return true;
        return false;
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

} // namespace

int main(int argc, char** argv) {
    // The bus connection and the test context both rely on this object, which outlives every test.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
