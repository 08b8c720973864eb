// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "animatedicons.h"

#include <string>
#include <vector>

namespace {

// Records frame and stop events with the time the test's ticks have added up to.
struct TAnimationLog {
    // The handlers hold a pointer to this log, so it must stay in place for as long as the
    // animation can raise events.
    void Attach(TAnimatedIcons& animation) {
        animation.OnNewFrame = [this](TAnimatedIcons*, int frame) {
            Events.push_back("frame " + std::to_string(frame) + " @" + std::to_string(Now));
        };
        animation.OnStopped = [this](TAnimatedIcons*) {
            Events.push_back("stopped @" + std::to_string(Now));
        };
    }
    // Ticks as the pool would, `count` times `elapsed` ms.
    void Tick(int count, std::uint16_t elapsed) {
        for (int i = 0; i < count; ++i) {
            // Now moves on before the pool ticks, because the handlers run inside Tick and stamp
            // their events with it: the fourth tick of 5 ms logs @20, not @15.
            Now += elapsed;
            TimerPool->Tick(elapsed);
        }
    }
    int Now = 0;
    std::vector<std::string> Events;
};

// The local frame dies at the end of its loop pass, so the list has to hold a copy of its own. New
// frames go behind those already there.
void AddFrames(TAnimatedIcons& animation, std::vector<std::int32_t> delays) {
    for (std::size_t i = 0; i < delays.size(); ++i) {
        TAnimatedIcon frame;
        frame.LoadFromBytes(MakeIcon16(static_cast<int>(i), 15));
        frame.Delay = delays[i];
        animation.Add(&frame);
    }
}

using AnimationTest = FakePoolTest;

TEST_F(AnimationTest, OnePassAtTheFrameDelaysThenStops) {
    TAnimatedIcons animation;
    AddFrames(animation, {2, 2, 4});
    TAnimationLog log;
    log.Attach(animation);
    animation.Play(1);
    EXPECT_TRUE(animation.Playing());
    EXPECT_NE(pool->Worker(), nullptr);
    log.Tick(30, 5);
    // Delays count in units of 10 ms. A frame is reported when its delay has run out, not when it
    // begins, so delays 2, 2 and 4 give 20, 40 and 80 ms, and the stop comes in the same tick as
    // the last frame. The ticks go on to 150 ms, so a later event would show up here.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"frame 0 @20", "frame 1 @40", "frame 2 @80",
                                                    "stopped @80"}));
    EXPECT_FALSE(animation.Playing());
    EXPECT_FALSE(pool->AnyClientActive());
    EXPECT_EQ(pool->Worker(), nullptr);
}

struct RepeatCase {
    std::int32_t RepeatCount;
    std::size_t FrameEvents; // in 20 ticks of a two-frame animation, one frame per tick
    bool StillPlaying;
};

class AnimationRepeatTest : public FakePoolTest, public testing::WithParamInterface<RepeatCase> {};

TEST_P(AnimationRepeatTest, PlaysItsPassesThenStops) {
    const RepeatCase& c = GetParam();
    TAnimatedIcons animation;
    AddFrames(animation, {1, 1});
    TAnimationLog log;
    log.Attach(animation);
    animation.Play(c.RepeatCount);
    log.Tick(20, 10);
    std::size_t frames = 0;
    for (const auto& event : log.Events)
        frames += event.starts_with("frame ") ? 1 : 0;
    EXPECT_EQ(frames, c.FrameEvents);
    EXPECT_EQ(animation.Playing(), c.StillPlaying);
    EXPECT_EQ(pool->AnyClientActive(), c.StillPlaying);
    // Two frames of 10 ms make a pass of 20 ms: three passes give 6 frame events, and both the
    // last frame and the stop fall at 60 ms, in that order.
    if (!c.StillPlaying) {
        EXPECT_EQ(log.Events.back(), "stopped @" + std::to_string(10 * c.FrameEvents));
        EXPECT_EQ(log.Events[log.Events.size() - 2],
                  "frame 1 @" + std::to_string(10 * c.FrameEvents));
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, AnimationRepeatTest,
                         testing::Values(RepeatCase{1, 2, false}, RepeatCase{3, 6, false},
                                         RepeatCase{0, 20, true}, RepeatCase{-2, 20, true}));

TEST_F(AnimationTest, DelaysOfZeroOrLessFireOnTheNextTickAndOvershootIsDropped) {
    TAnimatedIcons animation;
    AddFrames(animation, {0, -5, 3, 2, 2});
    TAnimationLog log;
    log.Attach(animation);
    animation.Play(0);
    log.Tick(5, 10);
    log.Tick(1, 100); // a late tick fires one frame, and its surplus is not carried over
    log.Tick(1, 10);
    // Delays 0 and -5 take one tick each. Frame 3 needed 20 ms and got 100; if the surplus 80 ms
    // counted, frame 4 would fire at 160, but only half of its own 20 ms has passed, so it is not
    // in the list.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"frame 0 @10", "frame 1 @20", "frame 2 @50",
                                                    "frame 3 @150"}));
}

// Play does nothing when the list is empty or OnNewFrame is unset: the pool client stays inactive
// and no worker starts.
TEST_F(AnimationTest, PlayNeedsFramesAndAFrameHandler) {
    TAnimatedIcons empty;
    empty.OnNewFrame = [](TAnimatedIcons*, int) {};
    empty.Play(1);
    TAnimatedIcons silent;
    AddFrames(silent, {1});
    silent.Play(1);
    EXPECT_FALSE(empty.Playing());
    EXPECT_FALSE(silent.Playing());
    EXPECT_FALSE(pool->AnyClientActive());
    EXPECT_EQ(pool->Worker(), nullptr);
}

TEST_F(AnimationTest, PlayRestartsAndStopAlwaysReports) {
    TAnimatedIcons animation;
    AddFrames(animation, {1, 1, 1});
    TAnimationLog log;
    log.Attach(animation);
    // Stop reports even when nothing was playing, so an OnStopped handler must expect calls
    // without a Play before them.
    animation.Stop();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"stopped @0"}));

    animation.Play(1);
    log.Tick(2, 10);
    // A second Play during a pass goes back to frame 0 without raising OnStopped, hence frame 0
    // again at 30 ms.
    animation.Play(1);
    log.Tick(1, 10);
    animation.Stop();
    log.Tick(3, 10);
    EXPECT_EQ(log.Events, (std::vector<std::string>{"stopped @0", "frame 0 @10", "frame 1 @20",
                                                    "frame 0 @30", "stopped @30"}));
    EXPECT_FALSE(pool->AnyClientActive());
}

TEST_F(AnimationTest, ClearingTheFramesWhilePlayingKeepsTheTicksComing) {
    TAnimatedIcons animation;
    AddFrames(animation, {1, 1, 1});
    TAnimationLog log;
    log.Attach(animation);
    animation.Play(1);
    log.Tick(2, 10);
    // With the list empty the play neither ends nor reports, but its client goes on counting
    // ticks: 2 before Clear and 5 after make 7. Once a frame is added, the play picks up at frame
    // 0 and finishes its single pass.
    animation.Clear();
    log.Tick(5, 10);
    EXPECT_TRUE(animation.Playing());
    EXPECT_TRUE(pool->AnyClientActive());
    EXPECT_EQ(pool->FindClient(&animation)->TickCount, 7);

    AddFrames(animation, {1});
    log.Tick(1, 10);
    EXPECT_EQ(log.Events, (std::vector<std::string>{"frame 0 @10", "frame 1 @20", "frame 0 @80",
                                                    "stopped @80"}));
}

TEST_F(AnimationTest, AssignCopiesFramesWhileThePlayGoesOn) {
    TAnimatedIcons source(true);
    source.Title = "title";
    source.Author = "author";
    AddFrames(source, {3, 1});
    TAnimatedIcons target;
    AddFrames(target, {1, 1, 1});
    TAnimationLog log;
    log.Attach(target);
    target.Play(0);
    log.Tick(2, 10); // the next frame would be 2

    target.Assign(source);
    EXPECT_EQ(target.Title, "title");
    EXPECT_EQ(target.Author, "author");
    EXPECT_TRUE(target.LargeIcons());
    ASSERT_EQ(target.Count(), 2);
    EXPECT_FALSE(target.SameFrames(source)) << "frames are copies";
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(&target.Frames(i), &source.Frames(i));
        EXPECT_EQ(target.Frames(i).Delay, source.Frames(i).Delay);
        EXPECT_EQ(target.Frames(i).Bytes(), source.Frames(i).Bytes());
    }
    EXPECT_TRUE(target.Playing());
    // The play stood at index 2 and the new list ends at 1, so it goes back to frame 0 and waits
    // for the copied delay of 3: the 20 ms already passed plus 30 give 50.
    log.Tick(1, 30);
    EXPECT_EQ(log.Events.back(), "frame 0 @50") << "beyond the new list it starts again at 0";
    EXPECT_EQ(source.Count(), 2);
}

TEST_F(AnimationTest, SameFramesMeansTheVeryFrameObjects) {
    TAnimatedIcons a, b, copy;
    EXPECT_TRUE(a.SameFrames(b));
    AddFrames(a, {1, 2});
    copy.Assign(a);
    EXPECT_TRUE(a.SameFrames(a));
    EXPECT_FALSE(a.SameFrames(copy));
    EXPECT_FALSE(a.SameFrames(b));
}

TEST_F(AnimationTest, EnrolmentFollowsTheAnimationsLife) {
    auto animation = std::make_unique<TAnimatedIcons>();
    // Construction alone enrols the animation as an inactive client but starts no worker.
    // Destroying it in the middle of a play takes the client out and leaves the pool without a
    // worker.
    ASSERT_EQ(pool->IndexOfClient(animation.get()), 0);
    EXPECT_FALSE(pool->FindClient(animation.get())->Active);
    EXPECT_EQ(pool->Worker(), nullptr);
    AddFrames(*animation, {1});
    animation->OnNewFrame = [](TAnimatedIcons*, int) {};
    animation->Play(0);
    animation.reset();
    EXPECT_EQ(pool->ClientCount(), 0);
    EXPECT_EQ(pool->Worker(), nullptr);

    // Outliving the pool is harmless.
    animation = std::make_unique<TAnimatedIcons>();
    animation->OnNewFrame = [](TAnimatedIcons*, int) {};
    AddFrames(*animation, {1});
    animation->Play(0);
    // The pool goes first here, in the middle of a play, so Stop and the destructor both run with
    // TimerPool null.
    pool.reset();
    ASSERT_EQ(TimerPool, nullptr);
    animation->Stop();
    animation.reset();
}

TEST(AnimationRealPool, APassEndsWithOnStoppedThroughTheEventLoop) {
    TTimerPool pool;
    TimerPool = &pool;
    TAnimatedIcons animation;
    AddFrames(animation, {2, 2, 4});
    std::vector<std::string> events;
    animation.OnNewFrame = [&](TAnimatedIcons*, int frame) {
        events.push_back("frame " + std::to_string(frame));
    };
    animation.OnStopped = [&](TAnimatedIcons*) { events.push_back("stopped"); };
    animation.Play(1);
    QPointer<QThread> worker = pool.Worker();
    // Waiting runs the event loop, through which the ticks reach the animation. Only the order of
    // events is compared, since real times vary; the pass needs about 80 ms and the 10 seconds are
    // just a limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.Playing(); }, 10000));
    EXPECT_EQ(events, (std::vector<std::string>{"frame 0", "frame 1", "frame 2", "stopped"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 10000));
}

} // namespace
