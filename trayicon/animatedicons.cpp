// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedicons.h"

#include "iconsstream.h"
#include "valuestream.h"

#include <limits>

// Holds a list of frames and plays it on timer ticks. Play resets the counters and turns this
// client on in TimerPool; a tick then goes through Dispatch to TimerTick, which adds up the
// elapsed time, raises OnNewFrame when the current frame's delay is spent and steps on. Stop,
// called from outside or after the last pass, turns the client off and raises OnStopped. ReadIcons
// and WriteIcons share one field order and have to change together.
TAnimatedIcons::TAnimatedIcons(bool largeIcons) : FLargeIcons(largeIcons) {
    if (TimerPool)
        TimerPool->SetClientActive(this, false);
}

TAnimatedIcons::~TAnimatedIcons() {
    if (TimerPool)
        TimerPool->RemoveClient(this);
}

int TAnimatedIcons::Add(const TIcon* icon) {
    auto frame = std::make_unique<TAnimatedIcon>();
    frame->Assign(icon);
    FFrames.push_back(std::move(frame));
    return Count() - 1;
}

void TAnimatedIcons::Delete(int index) {
    FFrames.erase(FFrames.begin() + index);
}

void TAnimatedIcons::Clear() {
    while (!FFrames.empty())
        Delete(0);
}

void TAnimatedIcons::Assign(const TAnimatedIcons& source) {
    // Clear would otherwise empty the source before it is copied.
    if (&source == this)
        return;
    Author = source.Author;
    Title = source.Title;
    FLargeIcons = source.FLargeIcons;
    Clear();
    for (const auto& frame : source.FFrames)
        Add(frame.get());
}

bool TAnimatedIcons::SameFrames(const TAnimatedIcons& other) const {
    if (Count() != other.Count())
        return false;
    for (std::size_t i = 0; i < FFrames.size(); ++i)
        if (FFrames[i] != other.FFrames[i])
            return false;
    return true;
}

void TAnimatedIcons::Play(std::int32_t repeatCount) {
    if (!OnNewFrame || Count() == 0)
        return;
    FCurrentFrame = 0;
    FElapsedSum = 0;
    FPlaying = true;
    FRepeatLimit = repeatCount;
    FRepeatsDone = 0;
    if (TimerPool)
        TimerPool->SetClientActive(this, true);
}

void TAnimatedIcons::Stop() {
    if (TimerPool)
        TimerPool->SetClientActive(this, false);
    // Cleared before OnStopped, so the handler sees Playing() false and may call Play again.
    FPlaying = false;
    if (OnStopped)
        OnStopped(this);
}

void TAnimatedIcons::Dispatch(TTimerTickMessage& message) {
    if (message.Msg == TM_TIMERTICK)
        TimerTick(message);
}

void TAnimatedIcons::TimerTick(const TTimerTickMessage& message) {
    if (FCurrentFrame >= Count()) {
        FCurrentFrame = 0;
        if (Count() == 0)
            return;
    }
    // Saturating, and the delay widened, so that no sum or product wraps.
    const std::int64_t sum = std::int64_t{FElapsedSum} + message.Elapsed;
    FElapsedSum = static_cast<std::int32_t>(
        std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    // Delay 5 means 50 ms: ticks of 20 ms add up to 20, 40, 60, so the third raises the event.
    if (FElapsedSum < std::int64_t{Frames(FCurrentFrame).Delay} * 10)
        return;
    if (OnNewFrame)
        OnNewFrame(this, FCurrentFrame);
    ++FCurrentFrame;
    // Counted again: the handler may have changed the frames.
    if (FCurrentFrame >= Count()) {
        FCurrentFrame = 0;
        // A limit of 0 or less ends the test before anything is counted, so play goes on; with 2,
        // the second wrap stops it.
        if (FRepeatLimit > 0 && ++FRepeatsDone == FRepeatLimit)
            Stop();
    }
    // The overshoot of a late tick is not carried into the next frame.
    FElapsedSum = 0;
}

void TAnimatedIcons::ReadIcons(TValueReader& reader) {
    TIconsStream stream(reader.ReadBinary());
    Title = stream.ReadBytes(stream.ReadInt32());
    Author = stream.ReadBytes(stream.ReadInt32());
    FLargeIcons = stream.ReadByte() != 0;
    const std::int32_t count = stream.ReadInt32();
    // Reached only after the fields above have been read, so a block cut short there keeps the old
    // frames. A count of 0 or less leaves the list empty.
    Clear();
    // Frames are appended as they are read; count is never trusted for an allocation.
    for (std::int32_t i = 0; i < count; ++i) {
        auto frame = std::make_unique<TAnimatedIcon>();
        frame->LoadFromStream(stream);
        FFrames.push_back(std::move(frame));
    }
}

void TAnimatedIcons::WriteIcons(TValueWriter& writer) const {
    // Built whole in memory, so a frame that throws leaves writer untouched. Without texts or
    // frames the block is 4 + 4 + 1 + 4 = 13 bytes.
    TIconsStream stream;
    stream.WriteInt32(static_cast<std::int32_t>(Title.size()));
    stream.WriteBytes(Title);
    stream.WriteInt32(static_cast<std::int32_t>(Author.size()));
    stream.WriteBytes(Author);
    stream.WriteByte(FLargeIcons ? 1 : 0);
    stream.WriteInt32(Count());
    for (const auto& frame : FFrames)
        frame->SaveToStream(stream);
    writer.WriteBinary(stream.Bytes());
}

bool TAnimatedIcons::IconsStored(const TAnimatedIcons* ancestor) const {
    return ancestor ? !SameFrames(*ancestor) : Count() > 0;
}
