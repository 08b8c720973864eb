// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray_fixture.h"

#include "fixtures.h"
#include "programresources.h"
#include "virtualkeycodes.h"

#include <QMenu>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace {

// Checks how a tray icon with an optional animation turns its settings, ticks and mouse reports
// into tray calls and events. The tests change the icon through its setters, then compare the
// calls the fake tray recorded; Take hands over the calls since the last Take, so a bare Take
// clears the record before the step under test. The animated tests add three frames and drive them
// with ticks of a chosen length. The mouse tests send the callback message to the icon's window
// and compare the events as a list of texts.
std::string Resource(const char* path) {
    return ProgramResources::Bytes(path);
}

// Three frames of different colours with the stored animation's delays.
class AnimatedTrayIconTest : public TrayIconTest {
protected:
    // Both halves of a frame share one colour, which differs from frame to frame, so the picture
    // bytes alone identify a frame. Label depends on that.
    void SetUp() override {
        const int delays[] = {2, 2, 4};
        for (int i = 0; i < 3; ++i) {
            TAnimatedIcon frame;
            frame.LoadFromBytes(MakeIcon16(i + 1, i + 1));
            frame.Delay = delays[i];
            icon->Animation().Add(&frame);
        }
    }
    std::string Frame(int k) { return icon->Animation().Frames(k).Bytes(); }
    // Names a picture sent to the tray. The frames are compared first, so a still icon with the
    // same bytes as a frame would be reported as that frame.
    std::string Label(const std::string& bytes) {
        for (int k = 0; k < icon->Animation().Count(); ++k)
            if (bytes == Frame(k))
                return "frame " + std::to_string(k);
        return bytes == icon->Icon().Bytes() ? "icon" : "other";
    }
};

TEST_F(TrayIconTest, StartsHiddenWithTheTrayIconPictureAndItsOwnCallbackMessage) {
    EXPECT_TRUE(tray.Calls.empty());
    EXPECT_FALSE(icon->WindowExists());
    EXPECT_EQ(icon->CallbackMessage(),
              windows.RegisterWindowMessage("TANIMATEDTRAYICONCALLBACKMSG"));
    EXPECT_GE(icon->CallbackMessage(), FirstRegisteredMessage);
    // Without this check a missing resource would go unnoticed: two empty strings would compare
    // equal in the next line.
    ASSERT_FALSE(Resource(ProgramResources::TrayIcon).empty());
    EXPECT_EQ(icon->Icon().Bytes(), Resource(ProgramResources::TrayIcon));
    EXPECT_TRUE(icon->ShowHint());
    EXPECT_EQ(icon->RepeatCount(), 0);
    EXPECT_EQ(icon->Style(), tsNormal);
}

TEST_F(TrayIconTest, ActiveAddsAndRemovesTheIconWithEverything) {
    icon->SetHint("tip");
    icon->SetActive(true);
    // Setting the same state again makes no tray call, so the three calls of SetActive give one
    // NIM_ADD and one NIM_DELETE.
    icon->SetActive(true);
    icon->SetActive(false);
    const auto calls = Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    const TNotifyIconData expected{Window(),
                                   0,
                                   NIF_MESSAGE | NIF_ICON | NIF_TIP,
                                   icon->CallbackMessage(),
                                   icon->Icon().Bytes(),
                                   "tip"};
    EXPECT_EQ(calls[0].Data, expected);
    EXPECT_TRUE(calls[0].Result);
    EXPECT_EQ(calls[1].Message, NIM_DELETE);
    EXPECT_TRUE(calls[1].Result);
    EXPECT_FALSE(tray.Shown(Window()));
}

TEST_F(TrayIconTest, TipIsTheHintCutTo63CharactersOrEmptyWithoutShowHint) {
    const std::string seventy(70, 'h');
    icon->SetActive(true);
    Take();
    icon->SetHint(seventy);
    icon->SetHint(seventy);
    icon->SetShowHint(false);
    icon->SetShowHint(true);
    const auto calls = Take();
    // Four setter calls give three changes, because repeating the same hint is not passed on. The
    // cut to 63 characters applies only to the tip sent to the tray, whose classic field holds 64
    // with the closing zero; Hint still returns all 70.
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.Message, NIM_MODIFY);
        EXPECT_EQ(call.Data.Flags, NIF_TIP);
    }
    EXPECT_EQ(calls[0].Data.Tip, seventy.substr(0, 63));
    EXPECT_EQ(calls[1].Data.Tip, "");
    EXPECT_EQ(calls[2].Data.Tip, seventy.substr(0, 63));
    EXPECT_EQ(icon->Hint(), seventy);
}

TEST_F(TrayIconTest, SettersWhileHiddenOnlyStore) {
    icon->SetHint("tip");
    icon->SetShowHint(false);
    icon->SetRepeatCount(3);
    icon->SetStyle(tsAnimated);
    TIcon other;
    other.LoadFromBytes(MakeIcon16(5, 6));
    icon->SetIcon(&other);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(icon->RepeatCount(), 3);
}

TEST_F(TrayIconTest, EmptyOrNoIconBringsBackTheTrayIconPicture) {
    const std::string trayIcon = Resource(ProgramResources::TrayIcon);
    TIcon other;
    other.LoadFromBytes(MakeIcon16(5, 6));
    icon->SetActive(true);
    icon->SetIcon(&other);
    EXPECT_EQ(icon->Icon().Bytes(), other.Bytes());
    EXPECT_EQ(tray.Icon(Window()).Icon, other.Bytes());

    const TIcon empty;
    // The cast gives both list entries the same type, which the braces need. The loop sets the
    // other picture first each time, so falling back to the tray icon picture is a real change
    // that must also reach the tray.
    for (const TIcon* given : {&empty, static_cast<const TIcon*>(nullptr)}) {
        icon->SetIcon(&other);
        icon->SetIcon(given);
        EXPECT_EQ(icon->Icon().Bytes(), trayIcon);
        EXPECT_EQ(tray.Icon(Window()).Icon, trayIcon);
    }
}

TEST_F(TrayIconTest, LoadingKeepsTheTrayQuietUntilLoaded) {
    icon->BeginLoading();
    icon->SetActive(true);
    icon->SetHint("loaded");
    EXPECT_TRUE(Take().empty());
    // Settings made since BeginLoading are only stored. Loaded then applies them in one NIM_ADD
    // that already carries the tip, with no NIM_MODIFY after it.
    icon->Loaded();
    const auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    EXPECT_EQ(calls[0].Data.Tip, "loaded");
}

TEST_F(AnimatedTrayIconTest, AnimatedStyleWhileActiveShowsFrame0AndPlaysOnce) {
    icon->SetRepeatCount(1);
    icon->SetActive(true);
    int ended = 0;
    icon->OnEndAnimation = [&](TAnimatedTrayIcon* sender) {
        ++ended;
        // The style is changed from inside the end event, while the animation is just finishing.
        // The count of 1 below shows that this does not raise the event a second time.
        sender->SetStyle(tsNormal);
    };
    Take();

    icon->SetStyle(tsAnimated);
    auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_MODIFY);
    EXPECT_EQ(calls[0].Data.Flags, NIF_ICON);
    // Frame 0 is shown at once, without waiting for its delay. The animation reports the same
    // frame again when 20 ms have passed, which is why it also heads the list below.
    EXPECT_EQ(calls[0].Data.Icon, Frame(0));
    EXPECT_TRUE(icon->Animation().Playing());

    icon->SetStyle(tsAnimated); // already animated: no restart
    EXPECT_TRUE(Take().empty());

    // 5 ms ticks, as the pool gives them while the animation plays: frames at 20, 40 and
    // 80 ms, then the still icon is back.
    std::vector<std::pair<int, std::string>> shown;
    // Taking the calls after each tick ties them to the time they were made. The limit of 200 ms
    // lies well beyond the pass of 80 ms and only keeps an endless play from hanging the test.
    for (int ms = 5; ms <= 200 && icon->Animation().Playing(); ms += 5) {
        Tick(5);
        for (const auto& call : Take())
            shown.emplace_back(ms, Label(call.Data.Icon));
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {20, "frame 0"}, {40, "frame 1"}, {80, "frame 2"}, {80, "icon"}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(icon->Style(), tsNormal);
    EXPECT_FALSE(icon->Animation().Playing());
}

TEST_F(AnimatedTrayIconTest, AnimatedStyleWhileHiddenWaitsForActive) {
    icon->SetStyle(tsAnimated);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(icon->Animation().Playing());
    icon->SetActive(true);
    const auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    // The icon is added with frame 0 straight away, so the still picture does not appear first.
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    EXPECT_EQ(calls[0].Data.Icon, Frame(0));
    EXPECT_TRUE(icon->Animation().Playing());
}

TEST_F(AnimatedTrayIconTest, EndAnimationOnlyWhenRepeatCountIsNotZero) {
    struct TCase {
        std::int32_t RepeatCount;
        int Ended;
    };
    // Setting the style back to tsNormal ends the play early in both cases. With RepeatCount 2
    // that still raises OnEndAnimation once; with 0, an endless play, it raises nothing.
    for (const TCase c : {TCase{0, 0}, TCase{2, 1}}) {
        SCOPED_TRACE(c.RepeatCount);
        TAnimatedTrayIcon subject(windows, tray, keyboard);
        subject.SetAnimation(icon->Animation());
        int ended = 0;
        subject.OnEndAnimation = [&](TAnimatedTrayIcon*) { ++ended; };
        subject.SetRepeatCount(c.RepeatCount);
        subject.SetActive(true);
        subject.SetStyle(tsAnimated);
        TTimerTickMessage tick;
        // 200 ms exceeds the longest delay of 40 ms, and surplus time is dropped, so three ticks
        // show three frames. Two passes have six, so the play is still going on. The ticks go
        // straight to this animation and leave the fixture's own icon alone.
        tick.Elapsed = 200; // one frame per tick
        for (int i = 0; i < 3; ++i)
            subject.Animation().Dispatch(tick);
        EXPECT_TRUE(subject.Animation().Playing()); // still within its passes, or endless
        subject.SetStyle(tsNormal);
        EXPECT_FALSE(subject.Animation().Playing());
        EXPECT_EQ(ended, c.Ended);
        EXPECT_EQ(tray.Icon(subject.WindowHandle()).Icon, subject.Icon().Bytes());
    }
}

TEST_F(AnimatedTrayIconTest, RepeatCountOrPictureChangeRestartsAtFrame0) {
    icon->SetActive(true);
    icon->SetStyle(tsAnimated);
    TIcon other;
    other.LoadFromBytes(MakeIcon16(9, 9));
    const std::vector<std::function<void()>> changes = {
        [&] { icon->SetRepeatCount(4); },
        [&] { icon->Icon().LoadFromBytes(other.Bytes()); },
    };
    // The second round begins with frame 0 already shown, so its two ticks show frame 1 and use up
    // half of frame 2's 40 ms. In either round, a play that was not restarted could not show frame
    // 0 in the tick after the change: it would show nothing in the first and frame 2 in the
    // second.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        Tick(20);
        Tick(20); // frames 0 and 1 shown, frame 2 running
        Take();
        changes[i]();
        const auto calls = Take();
        ASSERT_FALSE(calls.empty());
        // A change may cause more than one tray call; what counts is the picture that stays in the
        // tray.
        EXPECT_EQ(calls.back().Data.Icon, Frame(0));
        Tick(20);
        const auto next = Take();
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].Data.Icon, Frame(0)); // started over
    }
    // A negative count is refused: the old 4 stays and the play is not restarted.
    icon->SetRepeatCount(-1);
    EXPECT_EQ(icon->RepeatCount(), 4);
    EXPECT_TRUE(Take().empty());
}

// Hiding does not stop the animation, so its frames still go out as NIM_MODIFY. The calls fail
// without harm to the play, and code that reads the results has to expect that.
TEST_F(AnimatedTrayIconTest, HidingWhilePlayingLeavesTheAnimationRunningToNoEffect) {
    icon->SetActive(true);
    icon->SetStyle(tsAnimated);
    icon->SetActive(false);
    EXPECT_TRUE(icon->Animation().Playing());
    Take();
    Tick(20);
    const auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_MODIFY);
    EXPECT_FALSE(calls[0].Result); // the tray refuses: the icon is not there
}

TEST_F(TrayIconTest, DestroyingThePopupMenuClearsIt) {
    auto menu = std::make_unique<QMenu>();
    icon->SetPopupMenu(menu.get());
    EXPECT_EQ(icon->PopupMenu(), menu.get());
    menu.reset();
    EXPECT_EQ(icon->PopupMenu(), nullptr);
    // The first call passed the menu to the tray and the last one takes it back with null, so
    // neither the icon nor the tray keeps a pointer to the deleted menu.
    ASSERT_GE(tray.Calls.size(), 2u);
    EXPECT_EQ(tray.Calls.back().Request, TFakeTrayService::TRequest::SetMenu);
    EXPECT_EQ(tray.Calls.back().Menu, nullptr);
    // No report of it reaches a later menu's holder.
    QMenu later;
    icon->SetPopupMenu(&later);
    EXPECT_EQ(icon->PopupMenu(), &later);
}

// The events as text, in the order raised.
class TrayMouseTest : public TrayIconTest {
protected:
    void SetUp() override {
        icon->SetActive(true);
        const auto name = [](TMouseButton button) {
            return button == mbLeft ? "left" : button == mbRight ? "right" : "middle";
        };
        const auto shift = [](TShiftState state) {
            std::string text;
            if (state.test(ssShift))
                text += "+shift";
            if (state.test(ssAlt))
                text += "+alt";
            if (state.test(ssCtrl))
                text += "+ctrl";
            if (state.test(ssDouble))
                text += "+double";
            return text;
        };
        icon->OnClick = [this](TAnimatedTrayIcon*) { events.push_back("click"); };
        icon->OnDblClick = [this](TAnimatedTrayIcon*) { events.push_back("dblclick"); };
        icon->OnMouseMove = [this](TAnimatedTrayIcon*) { events.push_back("move"); };
        // The handlers outlive SetUp, so they copy the two local helpers instead of referring to
        // them. The suffixes come in a fixed order, shift, alt, ctrl, double, whatever order the
        // keys are held in.
        icon->OnMouseDown = [this, name, shift](TAnimatedTrayIcon*, TMouseButton b, TShiftState s) {
            events.push_back(std::string("down ") + name(b) + shift(s));
        };
        icon->OnMouseUp = [this, name, shift](TAnimatedTrayIcon*, TMouseButton b, TShiftState s) {
            events.push_back(std::string("up ") + name(b) + shift(s));
        };
    }
    // Reports a mouse message as the tray does: wParam is the icon's id, which is 0 for this icon,
    // and lParam is the mouse message itself.
    void Report(std::int32_t mouseMessage, std::uint32_t wParam = 0) {
        windows.SendMessage(Window(), icon->CallbackMessage(), wParam, mouseMessage);
    }

    std::vector<std::string> events;
};

TEST_F(TrayMouseTest, LeftDoubleClickInOrder) {
    ASSERT_TRUE(tray.Click(Window()));
    ASSERT_TRUE(tray.DoubleClick(Window()));
    windows.DispatchPosted();
    // The click is raised before the button's up event, and the double click before the second
    // down event, which alone carries the double mark.
    const std::vector<std::string> expected = {"down left",        "click",  "up left", "dblclick",
                                               "down left+double", "up left"};
    EXPECT_EQ(events, expected);
}

TEST_F(TrayMouseTest, EveryReportOfTheTable) {
    keyboard.HeldKeys = {VK_SHIFT, VK_MENU, VK_CONTROL};
    struct TCase {
        std::int32_t Message;
        std::vector<std::string> Events;
    };
    // Held keys show up in the button events but not in the move event, which has no shift state.
    // The last message raises nothing, and as DefaultHandled stays empty, it is not passed on
    // either.
    const TCase cases[] = {
        {WM_MOUSEMOVE, {"move"}},
        {WM_RBUTTONDOWN, {"down right+shift+alt+ctrl"}}, // no popup menu
        {WM_RBUTTONUP, {"up right+shift+alt+ctrl"}},
        {WM_RBUTTONDBLCLK, {"down right+shift+alt+ctrl+double"}},
        {WM_MBUTTONDOWN, {"down middle+shift+alt+ctrl"}},
        {WM_MBUTTONUP, {"up middle+shift+alt+ctrl"}},
        {WM_MBUTTONDBLCLK, {"down middle+shift+alt+ctrl+double"}},
        {0x020A, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        events.clear();
        Report(c.Message);
        EXPECT_EQ(events, c.Events);
    }
    // A second set of keys shows that the key state is read anew for each report.
    keyboard.HeldKeys = {VK_CONTROL};
    events.clear();
    Report(WM_LBUTTONDOWN);
    EXPECT_EQ(events, std::vector<std::string>{"down left+ctrl"});
    EXPECT_TRUE(windows.DefaultHandled.empty());
    for (const auto& call : tray.Calls)
        EXPECT_NE(call.Request, TFakeTrayService::TRequest::PopupMenu);
}

TEST_F(TrayMouseTest, OtherIdsGoToTheInheritedProcedure) {
    // Id 1 is not this icon's, so the message raises no event and goes on unchanged to the default
    // procedure.
    Report(WM_LBUTTONDOWN, 1);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(windows.DefaultHandled.size(), 1u);
    EXPECT_EQ(windows.DefaultHandled[0].Message.Msg, icon->CallbackMessage());
    EXPECT_EQ(windows.DefaultHandled[0].Message.WParam, 1u);
}

TEST_F(TrayMouseTest, RightPressOpensThePopupMenuThenTellsTheOwner) {
    QMenu menu;
    icon->SetPopupMenu(&menu);
    const TWindowHandle owner = windows.CreateWindow([](TMessage&) {});
    icon->SetOwnerWindow(owner);
    // This runs while the menu is open, so its entry shows the order: the down event comes before
    // the menu and the up event after it.
    tray.WhileMenuOpen = [&](QMenu& open) {
        EXPECT_EQ(&open, &menu);
        events.push_back("menu");
    };
    ASSERT_TRUE(tray.ContextClick(Window()));
    windows.DispatchPosted();
    const std::vector<std::string> expected = {"down right", "menu", "up right"};
    EXPECT_EQ(events, expected);
    const auto toOwner =
        std::count_if(windows.Delivered.begin(), windows.Delivered.end(), [&](const auto& call) {
            return call.Window == owner && call.Message.Msg == WM_USER &&
                   call.Message.WParam == 0 && call.Message.LParam == 0;
        });
    EXPECT_EQ(toOwner, 1);
}

TEST_F(TrayIconTest, DestructionRemovesTheIcon) {
    icon->SetActive(true);
    // The handle is kept in a local, since the icon that owns the window is gone when the checks
    // need it.
    const TWindowHandle window = Window();
    icon.reset();
    EXPECT_FALSE(tray.Shown(window));
    EXPECT_FALSE(windows.IsWindow(window));
}

} // namespace
