// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedicon.h"

#include "iconsstream.h"

// Copies one animation frame, and reads and writes it as delay, picture size and picture bytes, an
// order that LoadFromStream and SaveToStream must share.
void TAnimatedIcon::Assign(const TIcon* source) {
    if (const auto* frame = dynamic_cast<const TAnimatedIcon*>(source))
        Delay = frame->Delay;
    TIcon::Assign(source);
}

void TAnimatedIcon::LoadFromStream(TIconsStream& stream) {
    const std::int32_t delay = stream.ReadInt32();
    const std::int32_t size = stream.ReadInt32();
    if (size > 0)
        LoadFromBytes(stream.ReadBytes(size));
    else
        TIcon::Assign(nullptr);
    // Set only once the picture is accepted, so a throw above leaves the old delay.
    Delay = delay;
}

void TAnimatedIcon::SaveToStream(TIconsStream& stream) const {
    const std::string picture = SaveToBytes();
    stream.WriteInt32(Delay);
    stream.WriteInt32(static_cast<std::int32_t>(picture.size()));
    stream.WriteBytes(picture);
}
