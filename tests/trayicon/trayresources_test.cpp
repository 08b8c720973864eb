// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray_fixture.h"

#include "programresources.h"
#include "trayiconsettings.h"
#include "valuestream.h"

#include <QImage>
#include <QLoggingCategory>

#include <cstdint>
#include <string>

namespace {

// Checks the embedded resources byte by byte, then loads the stored settings into an icon on the
// fake tray and compares the outcome with those resources. The helpers read header fields from the
// raw bytes, low byte first: 0x3E 0x01 gives 0x013E, or 318. Going through an unsigned byte keeps
// values from 0x80 up from turning negative. Qt's image reader then decodes the same bytes as a
// second check. The last test feeds in the settings cut short at each length and with each byte
// overwritten.
std::uint16_t Word(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

QImage Decode(const std::string& bytes, const char* format) {
    return QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), format);
}

struct TDirectory {
    int Width, Height, ColourCount, Planes, BitCount;
    bool operator==(const TDirectory&) const = default;
};

// The six-byte file header comes first, so the first image's entry starts at byte 6. Byte 9 is
// reserved and skipped.
TDirectory DirectoryOf(const std::string& ico) {
    return {static_cast<std::uint8_t>(ico[6]), static_cast<std::uint8_t>(ico[7]),
            static_cast<std::uint8_t>(ico[8]), Word(ico, 10), Word(ico, 12)};
}

TEST(ProgramResources, PicturesHaveTheirSizesAndColours) {
    const std::string tray = ProgramResources::Bytes(ProgramResources::TrayIcon);
    const std::string main = ProgramResources::Bytes(ProgramResources::MainIcon);
    // 6 for the header, 16 for the entry, 40 for the bitmap header, 64 for sixteen colours, 128
    // for 4-bit pixels and 64 for the mask make 318.
    ASSERT_EQ(tray.size(), 318u);
    EXPECT_EQ(Word(tray, 4), 1); // one image
    EXPECT_EQ(DirectoryOf(tray), (TDirectory{16, 16, 16, 1, 4}));
    EXPECT_EQ(Word(tray, 22 + 14), 4); // a 4-bit bitmap
    EXPECT_EQ(main.size(), 22u + 40 + 256 * 4 + 64 * 64 + 64 * 8);
    // The colour count is a single byte and cannot hold 256, so an 8-bit picture has 0 there.
    EXPECT_EQ(DirectoryOf(main), (TDirectory{64, 64, 0, 1, 8}));

    const QImage trayImage = Decode(tray, "ico");
    const QImage mainImage = Decode(main, "ico");
    const QImage png = Decode(ProgramResources::Bytes(ProgramResources::MainIconPng), "png");
    EXPECT_EQ(trayImage.size(), QSize(16, 16));
    EXPECT_EQ(mainImage.size(), QSize(64, 64));
    EXPECT_EQ(png.size(), QSize(64, 64));
    // Transparent corners, an opaque middle: a drawn picture, not a filled square.
    for (const QImage* image : {&trayImage, &mainImage, &png}) {
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image->pixel(image->width() / 2, image->height() / 2)), 255);
    }
}

TEST_F(TrayIconTest, StoredSettingsGiveTheProgramsTrayIcon) {
    const std::string settings = ProgramResources::Bytes(ProgramResources::TrayIconSettings);
    ASSERT_TRUE(LoadTrayIconSettings(*icon, settings));
    EXPECT_FALSE(icon->Loading());
    EXPECT_TRUE(icon->Active());
    EXPECT_EQ(icon->Hint(), "Win Quorvane v1.3");
    EXPECT_EQ(icon->RepeatCount(), 1);
    EXPECT_EQ(icon->Icon().Bytes(), ProgramResources::Bytes(ProgramResources::MainIcon));

    TAnimatedIcons& animation = icon->Animation();
    EXPECT_EQ(animation.Title, "Quorvane crew.");
    EXPECT_EQ(animation.Title.size(), 14u);
    EXPECT_EQ(animation.Author, animation.Title);
    EXPECT_FALSE(animation.LargeIcons());
    ASSERT_EQ(animation.Count(), 3);
    const int delays[] = {2, 2, 4};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string& frame = animation.Frames(k).Bytes();
        EXPECT_EQ(animation.Frames(k).Delay, delays[k]);
        ASSERT_EQ(frame.size(), 318u);
        // These entries leave planes and bit count at zero, unlike the tray picture above, so
        // decoding them is checked separately.
        EXPECT_EQ(DirectoryOf(frame), (TDirectory{16, 16, 4, 0, 0}));
        EXPECT_EQ(Decode(frame, "ico").size(), QSize(16, 16)); // the reader takes it
    }
    EXPECT_NE(animation.Frames(0).Bytes(), animation.Frames(1).Bytes());

    // The block as stored, 1019 bytes, and written back unchanged.
    TValueWriter writer;
    animation.WriteIcons(writer);
    const std::string value = writer.Bytes();
    // One tag byte and four more bytes precede the block of 1019.
    ASSERT_EQ(value.size(), 1u + 4 + 1019);
    EXPECT_EQ(static_cast<std::uint8_t>(value[0]), 0x0A);
    const std::string stored = std::string(TrayIconSettings::AnimationIcons) + value;
    // Looks for the name directly followed by the written value, so the match cannot come from
    // equal bytes under another name.
    EXPECT_NE(settings.find(stored), std::string::npos);

    // One entry into the tray, with everything already in place.
    const auto calls = Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    EXPECT_EQ(calls[0].Data.Tip, "Win Quorvane v1.3");
    EXPECT_EQ(calls[0].Data.Icon, icon->Icon().Bytes());
}

TEST_F(TrayIconTest, DamagedSettingsNeverCrashAndKeepWhatWasRead) {
    const std::string settings = ProgramResources::Bytes(ProgramResources::TrayIconSettings);
    ASSERT_FALSE(settings.empty());
    // Loading damaged settings hundreds of times would flood the output with warnings. The rule
    // applies to the whole process.
    QLoggingCategory::setFilterRules("quorvane.trayicon.warning=false");
    // Starts with empty input and stops one byte short of the full settings, so each load must
    // report failure.
    for (std::size_t length = 0; length < settings.size(); ++length) {
        TAnimatedTrayIcon subject(windows, tray, keyboard);
        ASSERT_FALSE(LoadTrayIconSettings(subject, settings.substr(0, length))) << length;
        EXPECT_FALSE(subject.Loading());
        EXPECT_LE(subject.Animation().Count(), 3);
    }
    // Every byte made 0xFF in turn: lengths and counts become huge, tags unknown.
    for (std::size_t at = 0; at < settings.size(); ++at) {
        std::string damaged = settings;
        damaged[at] = static_cast<char>(0xFF);
        TAnimatedTrayIcon subject(windows, tray, keyboard);
        // The result is left unchecked: a changed byte inside a text or picture may still load.
        // What counts is that loading ends and the frame count stays within 3.
        LoadTrayIconSettings(subject, damaged);
        EXPECT_FALSE(subject.Loading());
        EXPECT_LE(subject.Animation().Count(), 3);
    }
}

} // namespace
