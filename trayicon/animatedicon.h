// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "icon.h"

#include <cstdint>

class TIconsStream;

// One frame of an animation: a picture and how long it stays before its frame event.
class TAnimatedIcon : public TIcon {
public:
    // In units of 10 ms.
    std::int32_t Delay = 0;

    // Takes Delay too when source is a frame; a plain icon gives the picture alone.
    void Assign(const TIcon* source) override;

    // One frame record: Delay, the picture's size, the icon file. A size of 0 or less leaves the
    // frame without a picture. Throws EReadError when the record is cut short and EInvalidIcon
    // for bytes that are no icon; the frame is then unchanged.
    void LoadFromStream(TIconsStream& stream);
    // Throws EInvalidIcon for a frame without a picture, before anything is written.
    void SaveToStream(TIconsStream& stream) const;
};
