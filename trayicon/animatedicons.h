// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "animatedicon.h"
#include "timerpool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TValueReader;
class TValueWriter;

// Icon frames played in turn, each for its own delay, a given number of times, on the ticks of
// TimerPool.
class TAnimatedIcons : public TTimerClient {
public:
    using TNewFrameEvent = std::function<void(TAnimatedIcons* sender, int frame)>;
    using TNotifyEvent = std::function<void(TAnimatedIcons* sender)>;

    explicit TAnimatedIcons(bool largeIcons = false);
    ~TAnimatedIcons() override;
    TAnimatedIcons(const TAnimatedIcons&) = delete;
    TAnimatedIcons& operator=(const TAnimatedIcons&) = delete;

    std::string Title;
    std::string Author;
    bool LargeIcons() const { return FLargeIcons; }

    int Count() const { return static_cast<int>(FFrames.size()); }
    // 0 <= index < Count.
    TAnimatedIcon& Frames(int index) const { return *FFrames[static_cast<std::size_t>(index)]; }
    // Every frame is a new copy of the given icon; none gives a frame without a picture.
    int Add(const TIcon* icon);
    void Delete(int index);
    void Clear();

    // Texts, size flag and copies of the frames; playing state, events and enrolment stay.
    void Assign(const TAnimatedIcons& source);
    // The very same frame objects, in the same order.
    bool SameFrames(const TAnimatedIcons& other) const;

    // repeatCount passes, or until Stop when it is 0 or less. Does nothing without frames or
    // without an OnNewFrame handler.
    void Play(std::int32_t repeatCount);
    // Raises OnStopped also when not playing.
    void Stop();
    bool Playing() const { return FPlaying; }

    TNewFrameEvent OnNewFrame;
    TNotifyEvent OnStopped;

    // The stored form: the Icons block as one binary value. A block that is cut short throws
    // EReadError and one with bytes that are no icon EInvalidIcon; either way reading stops
    // there and keeps what it has read.
    void ReadIcons(TValueReader& reader);
    // Throws EInvalidIcon, writing nothing, when a frame has no picture.
    void WriteIcons(TValueWriter& writer) const;
    // Whether the Icons value belongs in the stored form, given the inherited value if any.
    bool IconsStored(const TAnimatedIcons* ancestor) const;

    void Dispatch(TTimerTickMessage& message) override;

private:
    void TimerTick(const TTimerTickMessage& message);

    bool FLargeIcons;
    std::vector<std::unique_ptr<TAnimatedIcon>> FFrames;
    bool FPlaying = false;
    std::int32_t FCurrentFrame = 0;
    std::int32_t FElapsedSum = 0; // ms
    std::int32_t FRepeatLimit = 0;
    std::int32_t FRepeatsDone = 0;
};
