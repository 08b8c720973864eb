// SPDX-License-Identifier: GPL-3.0-or-later
#include "valuestream.h"

#include <gtest/gtest.h>

namespace {

// Checks the tagged value stream: each value starts with a one-byte tag, followed by a payload if
// its type has one. TValueWriter appends values to a byte string, and TValueReader walks through
// such bytes in the same order, moving its position past each value it reads. A value that cannot
// be read raises EReadError with the offset of its tag. Bytes takes int values, so that bytes
// above 127 can be listed, and casts each to char.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

} // namespace

TEST(ValueWriter, IntegersTakeTheSmallestForm) {
    struct Case {
        std::int32_t value;
        std::string bytes;
    };
    // The tag gives the width: 0x02 for one byte, 0x03 for two, 0x04 for four, signed and low byte
    // first. 128 needs two bytes because 0x80 alone reads as -128. The cases sit on both sides of
    // each limit.
    const Case cases[] = {
        {0, Bytes({0x02, 0x00})},
        {-1, Bytes({0x02, 0xFF})},
        {127, Bytes({0x02, 0x7F})},
        {-128, Bytes({0x02, 0x80})},
        {128, Bytes({0x03, 0x80, 0x00})},
        {-129, Bytes({0x03, 0x7F, 0xFF})},
        {32767, Bytes({0x03, 0xFF, 0x7F})},
        {-32768, Bytes({0x03, 0x00, 0x80})},
        {32768, Bytes({0x04, 0x00, 0x80, 0x00, 0x00})},
        {-2147483647 - 1, Bytes({0x04, 0x00, 0x00, 0x00, 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TValueWriter writer;
        writer.WriteInteger(c.value);
        EXPECT_EQ(writer.Bytes(), c.bytes);
        TValueReader reader(writer.Bytes());
        EXPECT_EQ(reader.ReadInteger(), c.value);
        // The reader must stop exactly behind the value, or the next tag would be read from the
        // wrong place.
        EXPECT_EQ(reader.Position(), c.bytes.size());
    }
}

TEST(ValueWriter, StringsUpTo255BytesAreShort) {
    TValueWriter writer;
    writer.WriteString("");
    writer.WriteString(std::string(255, 'a'));
    writer.WriteString(std::string(256, 'b'));
    const auto& bytes = writer.Bytes();
    EXPECT_EQ(bytes.substr(0, 2), Bytes({0x06, 0x00}));
    EXPECT_EQ(bytes.substr(2, 2), Bytes({0x06, 0xFF}));
    // The empty string takes 2 bytes and the one of 255 takes 257, so the third begins at 259. Its
    // length of 256 no longer fits one byte and is written as 0x00000100, low byte first.
    EXPECT_EQ(bytes.substr(259, 5), Bytes({0x0C, 0x00, 0x01, 0x00, 0x00}));

    TValueReader reader(bytes);
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadString(), std::string(255, 'a'));
    EXPECT_EQ(reader.ReadString(), std::string(256, 'b'));
}

TEST(ValueReader, BooleanReadsOneByteAndNeverAPayload) {
    // 0x09 alone is true; any other byte is false and raises no error. After four booleans the
    // position is 4, where the integer 0x02 0x7F begins.
    const std::string bytes = Bytes({0x09, 0x08, 0x05, 0x06, 0x02, 0x7F});
    TValueReader reader(bytes); // holds a view: the bytes must outlive it
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean()); // 0x06 is a string tag, but only the tag is taken
    EXPECT_EQ(reader.ReadInteger(), 127);
}

TEST(ValueReader, WrongTagsAndShortDataFailAtTheValueStart) {
    struct Case {
        const char* what;
        std::string bytes;
        int (*read)(TValueReader&);
    };
    // These lambdas capture nothing, so they convert to the plain function pointer in Case. The
    // cast to int gives them one signature; the result is not used.
    auto integer = [](TValueReader& r) { return static_cast<int>(r.ReadInteger()); };
    auto string = [](TValueReader& r) { return static_cast<int>(r.ReadString().size()); };
    auto binary = [](TValueReader& r) { return static_cast<int>(r.ReadBinary().size()); };
    // A length with the sign bit set is negative as a 32-bit integer and must be refused, as must
    // one larger than the bytes left. Neither may be used as a count first.
    const Case cases[] = {
        {"integer with a string tag", Bytes({0x02, 0x06, 0x00}), integer},
        {"integer cut short", Bytes({0x02, 0x04, 0x01, 0x02}), integer},
        {"string with an integer tag", Bytes({0x02, 0x02, 0x00}), string},
        {"short string longer than the data", Bytes({0x02, 0x06, 0x05, 'a', 'b'}), string},
        {"long string with the sign bit set", Bytes({0x02, 0x0C, 0x00, 0x00, 0x00, 0x80}), string},
        {"long string far past the end", Bytes({0x02, 0x0C, 0xF0, 0xFF, 0xFF, 0x7F, 'x'}), string},
        {"binary past the end", Bytes({0x02, 0x0A, 0x03, 0x00, 0x00, 0x00, 'x'}), binary},
        {"nothing left", Bytes({0x02}), integer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TValueReader reader(c.bytes);
        reader.ReadBoolean(); // step past the leading byte so the offset is not 0
        try {
            c.read(reader);
            ADD_FAILURE() << "no read failure";
        } catch (const EReadError& error) {
            // The failing value starts at 1 in each case. For the integer cut short, the data runs
            // out at 4, yet the tag's offset is reported, so a caller knows where the last good
            // value ended.
            EXPECT_EQ(error.Offset, 1u);
        }
    }
}

TEST(ValueReader, ListMarksAndEndOfListPeek) {
    const std::string list = Bytes({0x01, 0x00});
    TValueReader reader(list);
    reader.ReadListBegin();
    EXPECT_TRUE(reader.EndOfList());
    EXPECT_EQ(reader.Position(), 1u); // the peek consumes nothing
    reader.ReadListEnd();
    // With no bytes left, the peek fails instead of answering true or false. A loop that runs
    // until the end of the list thus stops with an error when the mark is missing.
    EXPECT_THROW(reader.EndOfList(), EReadError);

    const std::string integer = Bytes({0x02}), begin = Bytes({0x01});
    TValueReader wrong(integer);
    EXPECT_THROW(wrong.ReadListBegin(), EReadError);
    TValueReader notEnd(begin);
    EXPECT_THROW(notEnd.ReadListEnd(), EReadError);
}

TEST(ValueWriter, BinaryHasA32BitLength) {
    TValueWriter writer;
    // Even three bytes get the four-byte length, as there is no short form here. The zero in the
    // data shows that the length, not a terminator, ends the value.
    writer.WriteBinary(Bytes({0x00, 0xFF, 0x10}));
    EXPECT_EQ(writer.Bytes(), Bytes({0x0A, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x10}));
    TValueReader reader(writer.Bytes());
    EXPECT_EQ(reader.ReadBinary(), Bytes({0x00, 0xFF, 0x10}));
}
