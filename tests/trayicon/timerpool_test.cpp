// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "timerpool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives a timer pool through recording clients and checks which client gets which tick, with what
// elapsed time and count, and on which thread. Some tests call Tick directly, so no time has to
// pass; others move the fake clock and let the worker hand its tick to the main thread. Those wait
// for the worker to sleep before moving the clock, or the time would not fall into the sleep under
// test. The last test runs on a pool of its own in real time. A client stores the message, thread
// and name before it runs OnTick, so a handler that throws or removes clients is still on record.
struct TRecordingClient : TTimerClient {
    explicit TRecordingClient(std::string name = {}, std::vector<std::string>* log = nullptr)
        : Name(std::move(name)), Log(log) {}

    void Dispatch(TTimerTickMessage& message) override {
        // Models a client with no handler for the message: nothing is recorded, though the pool
        // still counts the tick for it.
        if (!HasHandler || message.Msg != TM_TIMERTICK)
            return;
        Ticks.push_back(message);
        Threads.push_back(QThread::currentThread());
        if (Log)
            Log->push_back(Name);
        if (OnTick)
            OnTick();
    }

    std::string Name;
    // Not owned, and may be null. Clients that share one log show the order in which they were
    // served.
    std::vector<std::string>* Log;
    bool HasHandler = true;
    std::function<void()> OnTick;
    std::vector<TTimerTickMessage> Ticks;
    std::vector<QThread*> Threads;
};

// The QObject base is destroyed last, after the recording part. Code that reacts to
// QObject::destroyed can therefore compare the client's address but no longer call it.
struct TComponentClient : QObject, TRecordingClient {};

using TimerPoolTest = FakePoolTest;

TEST_F(TimerPoolTest, TickCountsStartAtOneAndSurviveDeactivation) {
    TRecordingClient a;
    TRecordingClient silent; // no handler for the tick
    silent.HasHandler = false;
    // Deactivating an unknown client enrols it, so it has a record at index 0 whose count stays at
    // 0 through the next tick.
    pool->SetClientActive(&a, false);
    ASSERT_EQ(pool->IndexOfClient(&a), 0);
    pool->Tick(7);
    EXPECT_TRUE(a.Ticks.empty());
    EXPECT_EQ(pool->FindClient(&a)->TickCount, 0);

    pool->SetClientActive(&a, true);
    pool->SetClientActive(&silent, true);
    pool->Tick(7);
    ASSERT_EQ(a.Ticks.size(), 1u);
    EXPECT_EQ(a.Ticks[0].Msg, TM_TIMERTICK);
    EXPECT_EQ(a.Ticks[0].Elapsed, 7);
    EXPECT_EQ(a.Ticks[0].TickCount, 1);

    pool->SetClientActive(&a, false);
    pool->Tick(9);
    pool->SetClientActive(&a, true);
    pool->Tick(3);
    ASSERT_EQ(a.Ticks.size(), 2u);
    EXPECT_EQ(a.Ticks[1].TickCount, 2);
    EXPECT_EQ(a.Ticks[1].Elapsed, 3);
    EXPECT_EQ(pool->IndexOfClient(&a), 0) << "reactivation keeps the record in place";

    EXPECT_TRUE(silent.Ticks.empty());
    // The silent client was active for the ticks of 7, 9 and 3, hence 3; the other one missed the
    // 9 and stands at 2.
    EXPECT_EQ(pool->FindClient(&silent)->TickCount, 3);
}

TEST_F(TimerPoolTest, ClientsAreServedInEnrolmentOrderWithOneElapsed) {
    std::vector<std::string> log;
    TRecordingClient first("first", &log), second("second", &log), third("third", &log);
    // Enrolled while inactive, this client already holds index 0. Activating it after the others
    // must not move it to the end.
    pool->SetClientActive(&first, false);
    pool->SetClientActive(&second, true);
    pool->SetClientActive(&third, true);
    pool->SetClientActive(&first, true);
    pool->Tick(11);
    pool->SetClientActive(&second, false);
    pool->Tick(12);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "first", "third"}));
    EXPECT_EQ(first.Ticks[0].Elapsed, 11);
    EXPECT_EQ(second.Ticks[0].Elapsed, 11);
    EXPECT_EQ(third.Ticks[0].Elapsed, 11);
    EXPECT_EQ(pool->IndexOfClient(&third), 2);
    EXPECT_EQ(pool->FindClient(&second)->TickCount, 1);
}

TEST_F(TimerPoolTest, HandlersMayRemoveClientsOrFailDuringATick) {
    std::vector<std::string> log;
    TRecordingClient a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    for (TRecordingClient* client : {&a, &b, &c, &d})
        pool->SetClientActive(client, true);
    // Removing index 0 during the tick moves b there; a loop that simply went on to index 1 would
    // skip b.
    a.OnTick = [&] { pool->RemoveClient(&a); }; // itself, shifting the rest
    b.OnTick = [] { throw std::runtime_error("broken handler"); };
    c.OnTick = [&] { pool->RemoveClient(&d); }; // one not yet served
    pool->Tick(5);
    // b is served despite the shift, its exception does not keep c from its tick, and d is gone
    // before its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pool->ClientCount(), 2);
    EXPECT_EQ(pool->IndexOfClient(&b), 0);
    EXPECT_EQ(pool->IndexOfClient(&c), 1);

    b.OnTick = nullptr;
    pool->Tick(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "b", "c"}));
    EXPECT_EQ(b.Ticks.back().TickCount, 2) << "a failing handler still counted its tick";
}

TEST_F(TimerPoolTest, WorkerExistsExactlyWhileAClientIsActive) {
    TRecordingClient a, b, stranger;
    pool->SetClientActive(&a, false);
    pool->RemoveClient(&stranger);
    EXPECT_EQ(pool->Worker(), nullptr);
    EXPECT_EQ(pool->ClientCount(), 1);

    pool->SetClientActive(&a, true);
    // A QPointer turns null when its thread object is deleted, so the end of a worker can be
    // checked without touching freed memory.
    QPointer<QThread> first = pool->Worker();
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first.data(), QThread::currentThread());
    pool->SetClientActive(&b, true);
    pool->RemoveClient(&stranger);
    pool->SetClientActive(&a, false);
    EXPECT_EQ(pool->Worker(), first.data()) << "one worker while any client is active";

    // The first client is still enrolled but inactive. Removing the last active one is enough to
    // stop the worker.
    pool->RemoveClient(&b);
    EXPECT_EQ(pool->Worker(), nullptr);
    EXPECT_FALSE(pool->AnyClientActive());

    // Restarted at once: a new worker while the old one may still be finishing its wait.
    pool->SetClientActive(&a, true);
    QPointer<QThread> second = pool->Worker();
    ASSERT_FALSE(second.isNull());
    // Holds in both cases: the old worker is still there at another address, or it is gone and its
    // pointer is null.
    EXPECT_NE(second.data(), first.data());

    pool->SetClientActive(&a, false);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(first.isNull()) << "a stopped worker deletes itself";
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(a.Ticks.empty());
}

TEST_F(TimerPoolTest, DestroyingThePoolRemovesItsClientsAndStopsTheWorker) {
    TRecordingClient a, b;
    pool->SetClientActive(&a, true);
    pool->SetClientActive(&b, true);
    QPointer<QThread> worker = pool->Worker();
    pool.reset();
    EXPECT_EQ(TimerPool, nullptr);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(worker.isNull());
    EXPECT_TRUE(a.Ticks.empty());
}

TEST_F(TimerPoolTest, ComponentClientIsRemovedWhenDestroyed) {
    TRecordingClient other;
    pool->SetClientActive(&other, false);
    auto* component = new TComponentClient;
    pool->SetClientActive(component, true);
    pool->SetClientActive(component, true); // enrolled once, watched once
    ASSERT_NE(pool->Worker(), nullptr);
    // No RemoveClient call comes first: destruction alone must drop the record and, as the other
    // client is inactive, stop the worker.
    delete component;
    EXPECT_EQ(pool->ClientCount(), 1);
    EXPECT_EQ(pool->IndexOfClient(&other), 0);
    EXPECT_EQ(pool->Worker(), nullptr);
}

TEST_F(TimerPoolTest, ElapsedIsMeasuredAtTheHandOffInSixteenBits) {
    TRecordingClient a;
    pool->SetClientActive(&a, true);
    ASSERT_TRUE(WaitForSleeps(1));
    clock->Advance(70000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.Ticks.empty(); }, 10000));
    // 70000 does not fit in 16 bits and wraps to 4464.
    EXPECT_EQ(a.Ticks[0].Elapsed, 70000 - 65536);
    EXPECT_EQ(a.Ticks[0].TickCount, 1);
    EXPECT_EQ(a.Threads[0], QThread::currentThread());
}

TEST_F(TimerPoolTest, TicksComeAnIntervalApartAndNeverPileUp) {
    TRecordingClient a;
    pool->SetClientActive(&a, true);
    ASSERT_TRUE(WaitForSleeps(1));
    clock->Advance(3);
    ASSERT_TRUE(WaitForSleeps(2)) << "short of the interval the worker sleeps on";
    // Serves the main thread's events, so a tick handed over too early would show up in the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.Ticks.empty());

    clock->Advance(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Ticks.size() == 1; }, 10000));
    EXPECT_EQ(a.Ticks[0].Elapsed, 5);
    ASSERT_TRUE(WaitForSleeps(3));

    // The main thread is busy for 100 ms past a tick: one late tick, not twenty.
    clock->Advance(5);
    clock->Advance(100);
    ASSERT_TRUE(WaitForSleeps(4));
    QCoreApplication::processEvents();
    ASSERT_EQ(a.Ticks.size(), 2u);
    // The 5 ms slept and the 100 ms of delay arrive as one elapsed value, because it is taken when
    // the tick is handed over.
    EXPECT_EQ(a.Ticks[1].Elapsed, 105);
    EXPECT_EQ(a.Ticks[1].TickCount, 2);
}

TEST_F(TimerPoolTest, StopWithATickInFlightHandsOverNoMore) {
    TRecordingClient a;
    pool->SetClientActive(&a, true);
    QPointer<QThread> worker = pool->Worker();
    ASSERT_TRUE(WaitForSleeps(1));
    clock->Advance(5);
    // Without serving events: the worker is about to hand its tick over, or waits on it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Yields instead of using a Qt wait, which would serve events and deliver the very tick that
    // must stay pending. The deadline keeps a stuck worker from hanging the test.
    while (clock->Wakes() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(clock->Wakes(), 1);
    // Stops the pool while the tick is pending. The worker must still end, and the tick must be
    // neither delivered nor counted.
    pool->SetClientActive(&a, false);
    EXPECT_EQ(pool->Worker(), nullptr);
    EXPECT_TRUE(WaitForWorkersToEnd());
    EXPECT_TRUE(worker.isNull());
    EXPECT_TRUE(a.Ticks.empty());
    EXPECT_EQ(pool->FindClient(&a)->TickCount, 0);
}

TEST(TimerPoolRealClock, TicksReachTheMainThreadThroughTheEventLoop) {
    TTimerPool pool;
    TRecordingClient a;
    pool.SetClientActive(&a, true);
    QPointer<QThread> worker = pool.Worker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Ticks.size() >= 10; }, 10000));
    pool.SetClientActive(&a, false);
    // Ticks run on this thread, so none can slip in between the deactivation and this reading.
    const std::size_t delivered = a.Ticks.size();
    for (std::size_t i = 0; i < delivered; ++i) {
        EXPECT_EQ(a.Ticks[i].TickCount, static_cast<std::int32_t>(i + 1));
        EXPECT_GE(a.Ticks[i].Elapsed, TTimerPool::Interval);
        EXPECT_EQ(a.Threads[i], QThread::currentThread());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 10000));
    // The wait above served events, so a tick left over from before the stop would have raised the
    // number.
    EXPECT_EQ(a.Ticks.size(), delivered);
}

} // namespace
