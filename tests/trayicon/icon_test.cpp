// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "animatedicon.h"
#include "icon.h"

#include <QImage>
#include <QPixmap>

#include <string>

namespace {

// Checks that an icon keeps its picture as raw bytes, accepts them only with a sound header, and
// gives them back unchanged. The table rows start from one good icon and alter a header field or
// cut the data; a refused load must leave the earlier picture in place. The other tests cover
// change notices, the conversion to a Qt icon, and the delay that an animation frame adds to the
// picture.
struct HeaderCase {
    const char* Name;
    std::string Bytes;
    bool Accepted;
};

// Overwrites two bytes, low byte first, in its own copy of the data; at + 1 must lie within it.
std::string WithWord(std::string bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
    return bytes;
}

TEST(Icon, LoadsOnlyHeadersThatDescribeAnIcon) {
    const std::string good = MakeIcon16(1, 2);
    // Offset 2 holds the type and offset 4 the number of images. Twenty images need a directory of
    // 6 + 20 * 16 = 326 bytes, more than the 318 there are. Type 0x0101 has the low byte of an
    // icon, so both bytes must be checked.
    const HeaderCase cases[] = {
        {"icon", good, true},
        {"stock icon", WithWord(good, 2, 0), true},
        {"no images", WithWord(good, 4, 0), true},
        {"cursor", WithWord(good, 2, 2), false},
        {"high type byte", WithWord(good, 2, 0x0101), false},
        {"header cut short", good.substr(0, 5), false},
        {"directory cut short", WithWord(good, 4, 20), false},
        {"nothing", std::string(), false},
    };
    for (const auto& c : cases) {
        TIcon icon;
        const std::string before = MakeIcon16(3, 3);
        icon.LoadFromBytes(before);
        if (c.Accepted) {
            icon.LoadFromBytes(c.Bytes);
            EXPECT_EQ(icon.Bytes(), c.Bytes) << c.Name;
        } else {
            EXPECT_THROW(icon.LoadFromBytes(c.Bytes), EInvalidIcon) << c.Name;
            EXPECT_EQ(icon.Bytes(), before) << c.Name << ": the old picture stays";
        }
    }
}

TEST(Icon, SavesTheBytesExactlyAsLoaded) {
    const std::string bytes = MakeIcon16(4, 5) + std::string("\0trailing", 9);
    TIcon icon;
    int changes = 0;
    icon.OnChange = [&] { ++changes; };
    EXPECT_THROW((void)icon.SaveToBytes(), EInvalidIcon) << "an empty picture cannot be saved";
    icon.LoadFromBytes(bytes);
    EXPECT_EQ(icon.SaveToBytes(), bytes);
    TIcon copy;
    copy.Assign(&icon);
    EXPECT_EQ(copy.SaveToBytes(), bytes);
    icon.Assign(nullptr);
    EXPECT_TRUE(icon.Empty());
    // The load and the clearing count as changes; the failed save and the copying do not.
    EXPECT_EQ(changes, 2);
}

TEST(Icon, QtReadsTheSixteenColourFrames) {
    TIcon icon;
    EXPECT_TRUE(icon.ToQIcon().isNull());
    icon.LoadFromBytes(MakeIcon16(6, 11)); // 0 planes and bit count in the directory
    const QIcon picture = icon.ToQIcon();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.availableSizes().contains(QSize(16, 16)));
    const QImage image = picture.pixmap(QSize(16, 16)).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixel(3, 2), 0xFF000000u | PaletteColour(6)) << "upper half";
    EXPECT_EQ(image.pixel(12, 13), 0xFF000000u | PaletteColour(11)) << "lower half";
}

TEST(AnimatedIcon, AssignTakesTheDelayOnlyFromAFrame) {
    TAnimatedIcon source;
    source.LoadFromBytes(MakeIcon16(1, 1));
    source.Delay = 7;
    TIcon plain;
    plain.LoadFromBytes(MakeIcon16(2, 2));

    TAnimatedIcon frame;
    frame.Assign(&source);
    EXPECT_EQ(frame.Delay, 7);
    EXPECT_EQ(frame.Bytes(), source.Bytes());
    // A plain icon has no delay to give, so the 7 taken from the first source stays.
    frame.Assign(&plain);
    EXPECT_EQ(frame.Delay, 7);
    EXPECT_EQ(frame.Bytes(), plain.Bytes());
    frame.Assign(nullptr);
    EXPECT_EQ(frame.Delay, 7);
    EXPECT_TRUE(frame.Empty());
}

} // namespace
