// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakemessagewindows.h"
#include "windowedcomponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declares handlers for 5 and for the last number that may have one.
class TProbe : public TWindowedComponent {
public:
    // The log is kept by reference and written to in the destructor, so it has to outlive the
    // probe.
    TProbe(TMessageWindows& windows, std::vector<std::string>& log)
        : TWindowedComponent(windows), FLog(log) {}
    ~TProbe() override { FLog.push_back("subclass gone"); }

    std::vector<std::uint32_t> Handled;

protected:
    // The number is the part of the message used for dispatch, while message.Msg keeps the full
    // value. Recording Msg shows that a message such as 0x10005 arrived here unshortened.
    bool HandleMessage(std::uint32_t number, TMessage& message) override {
        if (number != 5 && number != 49151)
            return TWindowedComponent::HandleMessage(number, message);
        Handled.push_back(message.Msg);
        // A value that no test uses as the default result, so the sender can tell who answered.
        message.Result = 77;
        return true;
    }
    // Notes whether a window exists at the time of the call, then lets the base class do the real
    // work.
    void DefaultMessageHandler(TMessage& message) override {
        FLog.push_back("default " + std::to_string(message.Msg) + " window " +
                       (WindowExists() ? "set" : "unset"));
        TWindowedComponent::DefaultMessageHandler(message);
    }

private:
    std::vector<std::string>& FLog;
};

class WindowedComponent : public ::testing::Test {
protected:
    TFakeMessageWindows Windows;
    std::vector<std::string> Log;
};

TEST_F(WindowedComponent, MakesItsWindowOnFirstUseOnly) {
    TProbe probe(Windows, Log);
    // Constructing the component must not create a window. The first call that needs the handle
    // does so, and later calls, EnsureWindow included, reuse it.
    EXPECT_FALSE(probe.WindowExists());
    EXPECT_TRUE(Windows.Created.empty());

    const TWindowHandle handle = probe.WindowHandle();
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(probe.WindowExists());
    probe.EnsureWindow();
    EXPECT_EQ(probe.WindowHandle(), handle);
    EXPECT_EQ(Windows.Created.size(), 1u);
}

// The low 16 bits select the handler: 0xFFFF0005 becomes 5. They are not shortened further, so
// 0xC005 remains 49157, lies above the limit of 49151 and goes to the default handling.
TEST_F(WindowedComponent, DispatchesByTheLow16BitsInsideTheHandledRange) {
    struct TCase {
        std::uint32_t Msg;
        bool Handled;
    };
    const TCase cases[] = {
        {5, true},       {0x10005, true},  {0xFFFF0005, true}, {49151, true},
        {0, false},      {0x10000, false}, {6, false},         {49152, false},
        {0xC005, false}, {0x1C005, false}, {0xFFFF, false},
    };
    TProbe probe(Windows, Log);
    const TWindowHandle handle = probe.WindowHandle();
    Windows.DefaultResult = 9;
    for (const TCase& c : cases) {
        probe.Handled.clear();
        Windows.DefaultHandled.clear();
        const std::int32_t result = Windows.SendMessage(handle, c.Msg, 1, 2);
        EXPECT_EQ(!probe.Handled.empty(), c.Handled) << c.Msg;
        // Each message takes exactly one path, so a handled one must not reach the window's
        // default handling as well.
        EXPECT_EQ(Windows.DefaultHandled.size(), c.Handled ? 0u : 1u) << c.Msg;
        EXPECT_EQ(result, c.Handled ? 77 : 9) << c.Msg;
    }
}

// Calls the procedure directly, since no message could be sent without a window. The default
// handler must then do nothing, and in particular not create a window just to answer.
TEST_F(WindowedComponent, DefaultHandlerAsksTheWindowOnlyWhenThereIsOne) {
    TProbe probe(Windows, Log);
    TMessage message{6, 1, 2, 0};
    probe.WindowProcedure(message);
    EXPECT_TRUE(Windows.DefaultHandled.empty());
    EXPECT_TRUE(Windows.Created.empty());

    Windows.DefaultResult = 42;
    const TWindowHandle handle = probe.WindowHandle();
    probe.WindowProcedure(message);
    EXPECT_EQ(message.Result, 42);
    ASSERT_EQ(Windows.DefaultHandled.size(), 1u);
    // The recorded message already contains 42, the result the default handling stored in it.
    EXPECT_EQ(Windows.DefaultHandled[0], (TFakeMessageWindows::TCall{handle, {6, 1, 2, 42}}));
}

// The base class destroys the window after the subclass part is gone. By then virtual calls no
// longer reach TProbe, so WM_DESTROY adds nothing to the log, yet it still arrives at the default
// handling with the right handle.
TEST_F(WindowedComponent, WindowGoesLastAndSeesDestroyWithItsHandleSet) {
    TWindowHandle handle = 0;
    {
        TProbe probe(Windows, Log);
        handle = probe.WindowHandle();
    }
    EXPECT_EQ(Windows.Destroyed, std::vector<TWindowHandle>{handle});
    EXPECT_FALSE(Windows.IsWindow(handle));
    EXPECT_EQ(Log, (std::vector<std::string>{"subclass gone"})); // the base handler has no log
    ASSERT_EQ(Windows.DefaultHandled.size(), 1u);
    EXPECT_EQ(Windows.DefaultHandled[0].Message.Msg, WM_DESTROY);
    EXPECT_EQ(Windows.DefaultHandled[0].Window, handle);
}

TEST_F(WindowedComponent, WithoutAWindowDestructionDestroysNothing) {
    { TProbe probe(Windows, Log); }
    EXPECT_TRUE(Windows.Destroyed.empty());
}

// Registered numbers begin at 0xC000, or 49152, just above the range a component dispatches to its
// handlers. A repeated name uses up no number, so "Other" gets 0xC001.
TEST(MessageWindows, RegisteredNumbersStartAt0xC000OnePerNameIgnoringCase) {
    TFakeMessageWindows windows;
    const std::uint32_t first = windows.RegisterWindowMessage("TAnimatedTrayIconCallBackMsg");
    EXPECT_EQ(first, 0xC000u);
    EXPECT_EQ(windows.RegisterWindowMessage("tanimatedtrayiconcallbackmsg"), first);
    EXPECT_EQ(windows.RegisterWindowMessage("Other"), 0xC001u);
    EXPECT_EQ(windows.RegisterWindowMessage("TANIMATEDTRAYICONCALLBACKMSG"), first);
}

TEST(MessageWindows, PostedMessagesWaitAndSkipDestroyedWindows) {
    TFakeMessageWindows windows;
    std::vector<std::uint32_t> seen;
    const TWindowHandle a = windows.CreateWindow([&](TMessage& m) { seen.push_back(m.Msg); });
    // Adds 1000 so that the shared list shows which window received a message.
    const TWindowHandle b =
        windows.CreateWindow([&](TMessage& m) { seen.push_back(m.Msg + 1000); });
    EXPECT_NE(a, b);
    EXPECT_TRUE(windows.PostMessage(a, 10, 0, 0));
    EXPECT_TRUE(windows.PostMessage(b, 11, 0, 0));
    EXPECT_FALSE(windows.PostMessage(99, 12, 0, 0));
    EXPECT_TRUE(seen.empty());
    // Destroying sends WM_DESTROY at once, ahead of the waiting messages, which puts 1000 +
    // WM_DESTROY before 10. The message waiting for b is dropped and not counted, so one delivery
    // remains.
    windows.DestroyWindow(b);
    EXPECT_EQ(windows.DispatchPosted(), 1);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1000 + WM_DESTROY, 10}));
    EXPECT_EQ(windows.SendMessage(b, 13, 0, 0), 0);
}

} // namespace
