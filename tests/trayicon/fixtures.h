// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "timerpool.h"

#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Time moves only when a test says so; the worker's sleeps end when it does.
class TFakeClock : public TTimerClock {
public:
    // Just below the wrap, so every test crosses it.
    explicit TFakeClock(std::uint32_t start = 0xFFFFFFF0u) : FNow(start) {}

    std::uint32_t Now() override {
        std::lock_guard lock(FMutex);
        return FNow;
    }
    void Sleep(std::int32_t) override {
        std::unique_lock lock(FMutex);
        ++FSleeps;
        const std::uint32_t entered = FNow;
        FChanged.wait(lock, [&] { return FNow != entered; });
        ++FWakes;
    }
    void Advance(std::uint32_t milliseconds) {
        std::lock_guard lock(FMutex);
        FNow += milliseconds;
        FChanged.notify_all();
    }
    int Sleeps() {
        std::lock_guard lock(FMutex);
        return FSleeps;
    }
    int Wakes() {
        std::lock_guard lock(FMutex);
        return FWakes;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::uint32_t FNow;
    int FSleeps = 0;
    int FWakes = 0;
};

// A pool on a fake clock, installed as TimerPool. Teardown lets every worker finish its wait and
// waits until all have deleted themselves (each holds the clock).
class FakePoolTest : public testing::Test {
protected:
    void SetUp() override { TimerPool = pool.get(); }
    void TearDown() override {
        pool.reset();
        EXPECT_EQ(TimerPool, nullptr);
        EXPECT_TRUE(WaitForWorkersToEnd());
    }
    bool WaitForWorkersToEnd() {
        return QTest::qWaitFor(
            [&] {
                if (clock.use_count() == 1 + (pool ? 1 : 0))
                    return true;
                clock->Advance(TTimerPool::Interval);
                return false;
            },
            10000);
    }
    // Processes events meanwhile, so a tick handed over is served.
    bool WaitForSleeps(int count) {
        return QTest::qWaitFor([&] { return clock->Sleeps() >= count; }, 10000);
    }

    std::shared_ptr<TFakeClock> clock = std::make_shared<TFakeClock>();
    std::unique_ptr<TTimerPool> pool = std::make_unique<TTimerPool>(clock);
};

inline void PutWord(std::string& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

inline void PutLong(std::string& bytes, std::uint32_t value) {
    PutWord(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(bytes, static_cast<std::uint16_t>(value >> 16));
}

// The 16 colours of the test icons, as 0xRRGGBB.
inline std::uint32_t PaletteColour(int index) {
    return static_cast<std::uint32_t>((index * 16) << 16 | (255 - index * 16) << 8 | index * 8);
}

// A 318-byte icon file: one 16 x 16 image in 16 colours whose upper half has colour `top` and
// lower half `bottom`. The directory entry carries 4 as its colour count and 0 planes and bit
// count, as the stored animation's frames do.
inline std::string MakeIcon16(int top, int bottom) {
    std::string ico;
    PutWord(ico, 0);
    PutWord(ico, 1);
    PutWord(ico, 1);
    ico += std::string{16, 16, 4, 0};
    PutWord(ico, 0);
    PutWord(ico, 0);
    PutLong(ico, 296);
    PutLong(ico, 22);
    PutLong(ico, 40);
    PutLong(ico, 16);
    PutLong(ico, 32); // colour rows and mask rows
    PutWord(ico, 1);
    PutWord(ico, 4);
    PutLong(ico, 0);
    PutLong(ico, 192);
    ico += std::string(16, '\0');
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = PaletteColour(i);
        ico.push_back(static_cast<char>(rgb & 0xFF));
        ico.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        ico.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        ico.push_back('\0');
    }
    for (int row = 0; row < 16; ++row) { // bottom row first
        const int index = row < 8 ? bottom : top;
        ico += std::string(8, static_cast<char>(index << 4 | index));
    }
    ico += std::string(16 * 4, '\0'); // all opaque
    return ico;
}
