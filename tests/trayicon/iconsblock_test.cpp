// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "animatedicons.h"
#include "valuestream.h"

#include <string>
#include <vector>

namespace {

// Checks how an animation is read from and written to a binary value holding its title, author,
// size flag and frames. Block builds the bytes by hand and BinaryValue wraps them; Read and Write
// then run the animation's own code, so a mistake shared by its reader and writer would still
// show. The damaged blocks pin down what a failed read leaves behind: fields and frames read
// before the fault stay, and the rest keeps its old state or is missing.
const std::string Credit = "Quorvane tests"; // 14 characters, as the stored animation's

struct TFrameSpec {
    std::int32_t Delay;
    std::string Picture;
};

// An Icons block put together field by field, independently of the writer.
std::string Block(const std::string& title, const std::string& author, char large,
                  const std::vector<TFrameSpec>& frames) {
    // Numbers take four bytes, low byte first, and texts carry their length in front. With both
    // texts empty, the part before the frames is 4 + 4 + 1 + 4 = 13 bytes, an offset the damage
    // tests count from.
    std::string block;
    PutLong(block, static_cast<std::uint32_t>(title.size()));
    block += title;
    PutLong(block, static_cast<std::uint32_t>(author.size()));
    block += author;
    block.push_back(large);
    PutLong(block, static_cast<std::uint32_t>(frames.size()));
    for (const auto& frame : frames) {
        PutLong(block, static_cast<std::uint32_t>(frame.Delay));
        PutLong(block, static_cast<std::uint32_t>(frame.Picture.size()));
        block += frame.Picture;
    }
    return block;
}

std::string BinaryValue(const std::string& block) {
    TValueWriter writer;
    writer.WriteBinary(block);
    return writer.Bytes();
}

void Read(TAnimatedIcons& animation, const std::string& value) {
    TValueReader reader(value);
    animation.ReadIcons(reader);
}

std::string Write(const TAnimatedIcons& animation) {
    TValueWriter writer;
    animation.WriteIcons(writer);
    return writer.Bytes();
}

const std::vector<TFrameSpec> StoredFrames = {
    {2, MakeIcon16(1, 9)}, {2, MakeIcon16(2, 10)}, {4, MakeIcon16(3, 11)}};

TEST(IconsBlock, TheStoredAnimationReadsAndWritesBackByteForByte) {
    const std::string block = Block(Credit, Credit, 0, StoredFrames);
    ASSERT_EQ(StoredFrames[0].Picture.size(), 318u);
    // The part before the frames takes 4 + 14 + 4 + 14 + 1 + 4 = 41 bytes and each frame 8 + 318 =
    // 326, so 41 + 3 * 326 = 1019. That is 0x3FB, which appears low byte first behind the value's
    // leading type byte.
    ASSERT_EQ(block.size(), 1019u);
    const std::string value = BinaryValue(block);
    ASSERT_EQ(value.substr(0, 5), std::string("\x0A\xFB\x03\x00\x00", 5));

    TAnimatedIcons animation;
    Read(animation, value);
    EXPECT_EQ(animation.Title, Credit);
    EXPECT_EQ(animation.Author, Credit);
    EXPECT_FALSE(animation.LargeIcons());
    ASSERT_EQ(animation.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(animation.Frames(i).Delay, StoredFrames[i].Delay);
        EXPECT_EQ(animation.Frames(i).Bytes(), StoredFrames[i].Picture);
    }
    EXPECT_EQ(Write(animation), value);

    TAnimatedIcons copy;
    copy.Assign(animation);
    EXPECT_EQ(Write(copy), value);
}

TEST(IconsBlock, FieldsReadAsLaidOut) {
    TAnimatedIcons animation;
    animation.Add(nullptr);
    Read(animation, BinaryValue(Block(std::string("a\0b", 3), "", 7, {{-3, MakeIcon16(0, 0)}})));
    EXPECT_EQ(animation.Title, std::string("a\0b", 3)) << "a zero byte is a character";
    EXPECT_EQ(animation.Author, "");
    EXPECT_TRUE(animation.LargeIcons()) << "any nonzero byte";
    ASSERT_EQ(animation.Count(), 1) << "the old frames are replaced";
    EXPECT_EQ(animation.Frames(0).Delay, -3);

    // Negative lengths and counts mean empty texts and no frames.
    std::string negative;
    // As signed numbers these are -1, the lowest 32-bit value, and below -16. No text follows
    // either length, so the flag comes right after them.
    PutLong(negative, 0xFFFFFFFFu);
    PutLong(negative, 0x80000000u);
    negative.push_back('\0');
    PutLong(negative, 0xFFFFFFF0u);
    Read(animation, BinaryValue(negative));
    EXPECT_EQ(animation.Title, "");
    EXPECT_EQ(animation.Author, "");
    EXPECT_FALSE(animation.LargeIcons());
    EXPECT_EQ(animation.Count(), 0);
}

TEST(IconsBlock, ACutBlockKeepsWhatWasReadAtEveryLength) {
    const std::string block = Block(Credit, Credit, 1, StoredFrames);
    const std::size_t framesStart = 4 + Credit.size() + 4 + Credit.size() + 1 + 4;
    const std::size_t recordSize = 8 + 318;
    const std::string oldPicture = MakeIcon16(7, 7);
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        TAnimatedIcons animation;
        animation.Title = "old";
        TIcon old;
        old.LoadFromBytes(oldPicture);
        animation.Add(&old);
        // Cut inside the value: the reader never sees the bytes after it.
        EXPECT_THROW(Read(animation, BinaryValue(block.substr(0, cut))), EReadError) << cut;
        // The title changes only when it has been read in full: a cut at 17 bytes leaves "old",
        // one at 18 gives the new title.
        EXPECT_EQ(animation.Title, cut >= 4 + Credit.size() ? Credit : "old") << cut;
        // The old frames survive until the frame count has been read in full, at 41 bytes; from
        // then on they are gone.
        if (cut < framesStart) {
            ASSERT_EQ(animation.Count(), 1) << cut;
            EXPECT_EQ(animation.Frames(0).Bytes(), oldPicture) << cut;
            continue;
        }
        // Only whole records become frames: a cut at 400 leaves 359 bytes of records, which is one
        // frame of 326 and a part that is dropped.
        const std::size_t complete = (cut - framesStart) / recordSize;
        ASSERT_EQ(animation.Count(), static_cast<int>(complete)) << cut;
        for (std::size_t i = 0; i < complete; ++i)
            EXPECT_EQ(animation.Frames(static_cast<int>(i)).Bytes(), StoredFrames[i].Picture);
    }
}

TEST(IconsBlock, DamagedCountsAndLengthsStopTheRead) {
    struct DamageCase {
        const char* Name;
        std::string Block;
        int FramesKept;
    };
    std::string hugeCount = Block("", "", 0, {StoredFrames[0]});
    // Offsets 9 to 12 hold the frame count, which becomes 0x7FFFFFFF. The one real frame is read
    // before the data runs out, so it is kept.
    hugeCount[9] = hugeCount[10] = hugeCount[11] = '\xFF';
    hugeCount[12] = '\x7F';
    std::string hugeTitle;
    PutLong(hugeTitle, 0x7FFFFFFFu);
    std::string hugePicture = Block("", "", 0, {StoredFrames[0], StoredFrames[1]});
    // Skips the 13 bytes in front, the whole first record and the second frame's delay, to reach
    // the second picture's size.
    const std::size_t secondSize = 13 + 8 + 318 + 4;
    hugePicture.replace(secondSize, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    const DamageCase cases[] = {
        {"count far beyond the frames", hugeCount, 1},
        {"title length far beyond the block", hugeTitle, 1},
        {"picture size far beyond the block", hugePicture, 1},
    };
    for (const auto& c : cases) {
        TAnimatedIcons animation;
        animation.Add(nullptr);
        EXPECT_THROW(Read(animation, BinaryValue(c.Block)), EReadError) << c.Name;
        EXPECT_EQ(animation.Count(), c.FramesKept) << c.Name;
    }
}

TEST(IconsBlock, ABadIconHeaderStopsTheReadAfterTheFramesBeforeIt) {
    std::string cursor = StoredFrames[1].Picture;
    // Type 2 in place of 1 makes the header invalid. The icon's own error comes through, not
    // EReadError, and the good third frame is not reached.
    cursor[2] = 2;
    TAnimatedIcons animation;
    EXPECT_THROW(
        Read(animation,
             BinaryValue(Block("t", "a", 0, {StoredFrames[0], {2, cursor}, StoredFrames[2]}))),
        EInvalidIcon);
    ASSERT_EQ(animation.Count(), 1);
    EXPECT_EQ(animation.Frames(0).Bytes(), StoredFrames[0].Picture);
}

TEST(IconsBlock, AFrameWithoutAPictureReadsButDoesNotWrite) {
    TAnimatedIcons animation;
    Read(animation, BinaryValue(Block("", "", 0, {{1, ""}, StoredFrames[0]})));
    std::string negativeSize = Block("", "", 0, {{5, ""}});
    // Behind the 13 bytes and the delay lies the picture size, here set to -4. It is taken like 0:
    // a frame with its delay but no picture.
    negativeSize.replace(13 + 4, 4, std::string("\xFC\xFF\xFF\xFF", 4));
    TAnimatedIcons second;
    Read(second, BinaryValue(negativeSize));
    ASSERT_EQ(animation.Count(), 2);
    EXPECT_TRUE(animation.Frames(0).Empty());
    EXPECT_EQ(animation.Frames(1).Bytes(), StoredFrames[0].Picture);
    ASSERT_EQ(second.Count(), 1);
    EXPECT_TRUE(second.Frames(0).Empty());
    EXPECT_EQ(second.Frames(0).Delay, 5);

    TValueWriter writer;
    EXPECT_THROW(animation.WriteIcons(writer), EInvalidIcon);
    // Writing is all or nothing: one empty frame fails the call before a byte reaches the writer,
    // although the other frame is good.
    EXPECT_TRUE(writer.Bytes().empty()) << "nothing half-written";
}

TEST(IconsBlock, OnlyABinaryValueIsRead) {
    TAnimatedIcons animation;
    animation.Title = "kept";
    animation.Add(nullptr);
    TValueWriter writer;
    // The contents would make a valid block, but they are wrapped as a string, so the read fails
    // before it touches the title or the frames.
    writer.WriteString(Block("t", "a", 0, {}));
    EXPECT_THROW(Read(animation, writer.Bytes()), EReadError);
    EXPECT_EQ(animation.Title, "kept");
    EXPECT_EQ(animation.Count(), 1);
}

TEST(IconsBlock, StoredWhenThereAreFramesOrTheyDifferFromTheInherited) {
    TAnimatedIcons animation, inherited;
    EXPECT_FALSE(animation.IconsStored(nullptr));
    animation.Add(nullptr);
    EXPECT_TRUE(animation.IconsStored(nullptr));
    // With something inherited, having frames is not enough: they must be other frame objects than
    // the inherited ones, so comparing the animation with itself gives false.
    EXPECT_FALSE(animation.IconsStored(&animation));
    inherited.Assign(animation);
    EXPECT_TRUE(animation.IconsStored(&inherited)) << "equal copies are other frames";
}

} // namespace
