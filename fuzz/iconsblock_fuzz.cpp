// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a stored Icons value; what was read must write and read back frame for frame.
#include "animatedicons.h"
#include "icon.h"
#include "valuestream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TAnimatedIcons animation;
    TValueReader reader(bytes);
    try {
        animation.ReadIcons(reader);
    } catch (const EReadError&) {
    } catch (const EInvalidIcon&) {
    }
    if (reader.Position() > size)
        std::abort();

    TValueWriter writer;
    try {
        animation.WriteIcons(writer);
    } catch (const EInvalidIcon&) {
        return 0; // a frame without a picture is refused whole
    }
    TAnimatedIcons copy;
    TValueReader back(writer.Bytes());
    copy.ReadIcons(back);
    if (copy.Count() != animation.Count() || copy.Title != animation.Title ||
        copy.Author != animation.Author || copy.LargeIcons() != animation.LargeIcons())
        std::abort();
    for (int i = 0; i < copy.Count(); ++i)
        if (copy.Frames(i).Delay != animation.Frames(i).Delay ||
            copy.Frames(i).Bytes() != animation.Frames(i).Bytes())
            std::abort();
    return 0;
}
