// SPDX-License-Identifier: GPL-3.0-or-later
#include "timerpool.h"

#include "logcategory.h"

#include <chrono>
#include <exception>
#include <thread>

QUORVANE_LOGGING_CATEGORY(lcTimerPool, "quorvane.timerpool")

TTimerPool* TimerPool = nullptr;

std::uint32_t MonotonicMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t TMonotonicClock::Now() {
    return MonotonicMilliseconds();
}

void TMonotonicClock::Sleep(std::int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TTimingThread::TTimingThread(TTimerPool* pool, std::int32_t interval,
                             std::shared_ptr<TTimerClock> clock)
    : FPool(pool), FInterval(interval), FClock(std::move(clock)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TTimingThread::~TTimingThread() {
    if (!FLoopEnded.load(std::memory_order_acquire))
        qCCritical(lcTimerPool, "a timing thread was deleted while its loop ran");
}

void TTimingThread::run() {
    while (!FTerminated.load()) {
        FStartTime = FClock->Now();
        // Sleeping, not polling: a tray program must not keep a core busy while it animates.
        for (;;) {
            const auto waited = static_cast<std::int32_t>(FClock->Now() - FStartTime);
            if (waited >= FInterval)
                break;
            FClock->Sleep(FInterval - waited);
        }
        if (FTerminated.load())
            break;
        // One tick outstanding at most: a busy main thread gets a later tick, not a pile of them.
        QMetaObject::invokeMethod(
            this, [this] { HandOff(); }, Qt::BlockingQueuedConnection);
    }
    FLoopEnded.store(true, std::memory_order_release);
}

void TTimingThread::HandOff() {
    // Measured now, so the time the tick waited for the main thread counts.
    const auto elapsed = static_cast<std::uint16_t>(FClock->Now() - FStartTime);
    if (FPool)
        FPool->Tick(elapsed);
}

TTimerPool::TTimerPool(QObject* owner) : TTimerPool(std::make_shared<TMonotonicClock>(), owner) {}

TTimerPool::TTimerPool(std::shared_ptr<TTimerClock> clock, QObject* owner)
    : QObject(owner), FClock(std::move(clock)) {}

TTimerPool::~TTimerPool() {
    while (!FClients.empty())
        RemoveClient(FClients.front()->Client);
    if (TimerPool == this)
        TimerPool = nullptr;
}

void TTimerPool::SetClientActive(TTimerClient* client, bool active) {
    TObjectTimeInfo* record = FindClient(client);
    if (!record) {
        auto created = std::make_unique<TObjectTimeInfo>();
        if (auto* component = dynamic_cast<QObject*>(client))
            created->DestroyedNotice = connect(component, &QObject::destroyed, this,
                                               [this, client] { RemoveClient(client); });
        record = created.get();
        FClients.push_back(std::move(created));
    }
    record->Client = client;
    record->Active = active;
    UpdateWorker();
}

void TTimerPool::RemoveClient(TTimerClient* client) {
    const int index = IndexOfClient(client);
    if (index < 0)
        return;
    disconnect(FClients[static_cast<std::size_t>(index)]->DestroyedNotice);
    FClients.erase(FClients.begin() + index);
    UpdateWorker();
}

int TTimerPool::IndexOfClient(const TTimerClient* client) const {
    for (std::size_t i = 0; i < FClients.size(); ++i)
        if (FClients[i]->Client == client)
            return static_cast<int>(i);
    return -1;
}

TObjectTimeInfo* TTimerPool::FindClient(const TTimerClient* client) const {
    const int index = IndexOfClient(client);
    return index < 0 ? nullptr : FClients[static_cast<std::size_t>(index)].get();
}

bool TTimerPool::AnyClientActive() const {
    for (const auto& record : FClients)
        if (record->Active)
            return true;
    return false;
}

void TTimerPool::UpdateWorker() {
    const bool wanted = AnyClientActive();
    if (wanted && !FWorker) {
        FWorker = new TTimingThread(this, Interval, FClock);
        FWorker->start();
    } else if (!wanted && FWorker) {
        // Not waited for: it finishes its current wait and deletes itself.
        FWorker->Terminate();
        FWorker = nullptr;
    }
}

void TTimerPool::Tick(std::uint16_t elapsed) {
    // The clients present when the tick began, each looked up again before it is served, so a
    // handler that removes a client neither skips nor repeats the others.
    std::vector<TTimerClient*> clients;
    clients.reserve(FClients.size());
    for (const auto& record : FClients)
        clients.push_back(record->Client);
    for (TTimerClient* client : clients) {
        TObjectTimeInfo* record = FindClient(client);
        if (!record || !record->Active)
            continue;
        TTimerTickMessage message{TM_TIMERTICK, elapsed, ++record->TickCount};
        try {
            client->Dispatch(message);
        } catch (const std::exception& error) {
            // Nothing may escape into the event loop; the other clients still get their tick.
            qCWarning(lcTimerPool) << "timer tick handler failed:" << error.what();
        }
    }
}
