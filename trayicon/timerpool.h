// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr std::uint16_t TM_TIMERTICK = 0x07F2;

struct TTimerTickMessage {
    std::uint16_t Msg = TM_TIMERTICK;
    std::uint16_t Elapsed = 0;  // ms since the wait that produced this tick began, low 16 bits
    std::int32_t TickCount = 0; // the client's count, this tick included
};

// What the pool ticks: an object that hands a message to its handler for the message's number
// and ignores numbers it has no handler for.
class TTimerClient {
public:
    virtual ~TTimerClient() = default;
    virtual void Dispatch(TTimerTickMessage& message) = 0;
};

// Milliseconds of the monotonic clock as a wrapping 32-bit number, as GetTickCount counts them.
std::uint32_t MonotonicMilliseconds();

// Milliseconds as a wrapping 32-bit number; differences are taken modulo 2^32.
class TTimerClock {
public:
    virtual ~TTimerClock() = default;
    virtual std::uint32_t Now() = 0;
    // Blocks the calling thread for about that long; may return early.
    virtual void Sleep(std::int32_t milliseconds) = 0;
};

class TMonotonicClock : public TTimerClock {
public:
    std::uint32_t Now() override;
    void Sleep(std::int32_t milliseconds) override;
};

struct TObjectTimeInfo {
    TTimerClient* Client = nullptr; // not owned
    bool Active = false;
    std::int32_t TickCount = 0;
    QMetaObject::Connection DestroyedNotice; // set when the client is a component
};

class TTimerPool;

// Waits Interval ms at a time and hands each tick to the pool's thread, blocking until it has
// run there. Deletes itself once its loop has ended.
class TTimingThread : public QThread {
public:
    TTimingThread(TTimerPool* pool, std::int32_t interval, std::shared_ptr<TTimerClock> clock);
    ~TTimingThread() override;

    // Safe from any thread; the worker hands over no tick after it has seen the request.
    void Terminate() { FTerminated.store(true); }

protected:
    void run() override;

private:
    void HandOff();

    // Written by the worker, read on the main thread at the hand-off.
    std::atomic<std::uint32_t> FStartTime = 0;
    QPointer<TTimerPool> FPool; // read on the pool's thread only
    const std::int32_t FInterval;
    const std::shared_ptr<TTimerClock> FClock;
    std::atomic<bool> FTerminated = false;
    // Set last by the worker, read at deletion: orders the worker's last use of this object
    // before its deletion in a way thread checkers see (Qt hands finished() over under locks
    // of its own).
    std::atomic<bool> FLoopEnded = false;
};

// Ticks its active clients on the thread it lives on, from a worker thread that exists only
// while at least one client is active.
class TTimerPool : public QObject {
public:
    static constexpr std::int32_t Interval = 5;

    explicit TTimerPool(QObject* owner = nullptr);
    explicit TTimerPool(std::shared_ptr<TTimerClock> clock, QObject* owner = nullptr);
    ~TTimerPool() override;
    TTimerPool(const TTimerPool&) = delete;
    TTimerPool& operator=(const TTimerPool&) = delete;

    // Enrols the client when it has no record yet, also when active is false.
    void SetClientActive(TTimerClient* client, bool active);
    void RemoveClient(TTimerClient* client);
    int IndexOfClient(const TTimerClient* client) const;
    TObjectTimeInfo* FindClient(const TTimerClient* client) const;
    bool AnyClientActive() const;
    void UpdateWorker();
    void Tick(std::uint16_t elapsed);

    int ClientCount() const { return static_cast<int>(FClients.size()); }
    TTimingThread* Worker() const { return FWorker; }

private:
    std::vector<std::unique_ptr<TObjectTimeInfo>> FClients;
    TTimingThread* FWorker = nullptr;
    std::shared_ptr<TTimerClock> FClock;
};

// The process-wide pool: app/ creates it before any animation and destroys it after the main
// loop; it is null before and after.
extern TTimerPool* TimerPool;
