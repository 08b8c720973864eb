// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitionfile.h"
#include "fakefilestore.h"

#include <gtest/gtest.h>

namespace {

// Checks the binary definition file format against literal bytes: a header string, a list begin
// mark, one record per entry and an end mark. A record holds the description, the action code, a
// target whose form depends on that code, four modifier booleans, the key index and the active
// flag. Most tests call the encoder and decoder directly; the later ones load and save through a
// fake store. They share the byte strings built here with Bytes, and FileWithRecord wraps a single
// record in a complete file.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// The tag 0x06 is followed by a one-byte length, 0x10 for the 16 characters, so the header takes
// 18 bytes and the list begin mark sits at offset 18. This constant must stay above WorkedExample,
// which is built from it during start-up in order of definition.
const std::string Header = Bytes({0x06, 0x10}) + "Hotkey File v1.3";

// Two entries: Notepad (Ctrl+Alt+N, active) and an inactive reboot on Ctrl+Win+.
const std::string WorkedExample =
    Header + Bytes({0x01, 0x06, 0x07}) + "Notepad" + Bytes({0x02, 0x00, 0x06, 0x0B}) +
    "notepad.exe" + Bytes({0x09, 0x09, 0x08, 0x08, 0x02, 0x29, 0x09, 0x06, 0x07}) + "Restart" +
    Bytes({0x02, 0x02, 0x02, 0x02, 0x09, 0x08, 0x08, 0x09, 0x02, 0xFF, 0x08, 0x00});

// The same two entries as text. Key index 0x29 is 41, the key N; 0xFF is -1, meaning no key, which
// leaves the '+' at the end of "Ctrl+Win+". The reboot target is stored as option index 2, not as
// a string.
const std::vector<THotKeyEntry> WorkedEntries = {
    {"Notepad", "Execute Program", "notepad.exe", "Ctrl+Alt+N", "Yes"},
    {"Restart", "Exit Windows", "Reboot", "Ctrl+Win+", "No"},
};

// One record after the header and list begin, closed by the end of list.
std::string FileWithRecord(const std::string& record) {
    return Header + Bytes({0x01}) + record + Bytes({0x00});
}

} // namespace

TEST(DefinitionFile, WorkedExampleByteForByteBothWays) {
    // The sum is 18 for the header, 1 for the list begin, 31 for Notepad, 20 for Restart and 1 for
    // the end mark. Notepad therefore fills offsets 19 to 49 and Restart 50 to 69. Other tests cut
    // or damage the data at these offsets, so a change to the example means changing their numbers
    // too.
    ASSERT_EQ(WorkedExample.size(), 71u);
    EXPECT_EQ(EncodeDefinitionFile(WorkedEntries), WorkedExample);

    std::vector<THotKeyEntry> entries;
    const auto result = DecodeDefinitionFile(WorkedExample, entries);
    EXPECT_EQ(result.Status, TLoadStatus::Loaded);
    EXPECT_EQ(entries, WorkedEntries);
}

TEST(DefinitionFile, RecordsByAction) {
    struct Case {
        const char* what;
        THotKeyEntry entry;
        std::string record;
    };
    // The target's form follows the action: a string for a program or document, an option index
    // for Exit Windows, and nothing for the about box and the help, where the modifiers come
    // straight after the code. The modifier booleans run Ctrl, Alt, Shift, Win, with 0x09 for true
    // and 0x08 for false. A description of 300 bytes needs the long string tag 0x0C and a
    // four-byte length, 300 being 0x012C with the low byte first.
    const Case cases[] = {
        {"long description",
         {std::string(300, 'd'), "Display About Box", "", "", "No"},
         Bytes({0x0C, 0x2C, 0x01, 0x00, 0x00}) + std::string(300, 'd') +
             Bytes({0x02, 0x04, 0x08, 0x08, 0x08, 0x08, 0x02, 0xFF, 0x08})},
        {"Num + without modifiers",
         {"", "Quorvane Help", "", "Num +", "Yes"},
         Bytes({0x06, 0x00, 0x02, 0x05, 0x08, 0x08, 0x08, 0x08, 0x02, 0x41, 0x09})},
        {"document target",
         {"Readme", "Play Multimedia or Internet", "readme.txt", "Shift+Win+F1", "Yes"},
         Bytes({0x06, 0x06}) + "Readme" + Bytes({0x02, 0x01, 0x06, 0x0A}) + "readme.txt" +
             Bytes({0x08, 0x08, 0x09, 0x09, 0x02, 0x45, 0x09})},
        {"log off",
         {"Bye", "Exit Windows", "Log off", "Alt+Escape", "Yes"},
         Bytes({0x06, 0x03}) + "Bye" +
             Bytes({0x02, 0x02, 0x02, 0x01, 0x08, 0x09, 0x08, 0x08, 0x02, 0x05, 0x09})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EncodeDefinitionFile({c.entry}), FileWithRecord(c.record));
        std::vector<THotKeyEntry> entries;
        DecodeDefinitionFile(FileWithRecord(c.record), entries);
        EXPECT_EQ(entries, std::vector<THotKeyEntry>{c.entry});
    }
}

TEST(DefinitionFile, WritingBackNormalisesWhatWasRead) {
    struct Case {
        const char* what;
        std::string stored;  // record as found in a file
        std::string written; // the same record after load and save
    };
    // The decoder is more lenient than the encoder. A key index of 41 stored in four bytes is
    // written back in one. Values without a table row, such as action 12, option 7 or key 256,
    // have no name to keep and come back as -1, the byte 0xFF. An unknown action must be read as
    // having no target, or the modifier bytes behind it would be taken for one; an unknown option
    // still has its integer.
    const Case cases[] = {
        {"header of one letter is accepted",
         Bytes({0x06, 0x01, 'A', 0x02, 0x03, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09}),
         Bytes({0x06, 0x01, 'A', 0x02, 0x03, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09})},
        {"wide key index",
         Bytes(
             {0x06, 0x00, 0x02, 0x03, 0x09, 0x08, 0x08, 0x08, 0x04, 0x29, 0x00, 0x00, 0x00, 0x09}),
         Bytes({0x06, 0x00, 0x02, 0x03, 0x09, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09})},
        {"odd boolean byte reads as false",
         Bytes({0x06, 0x00, 0x02, 0x03, 0x05, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09}),
         Bytes({0x06, 0x00, 0x02, 0x03, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09})},
        {"action code out of range carries no target",
         Bytes({0x06, 0x00, 0x02, 0x0C, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09}),
         Bytes({0x06, 0x00, 0x02, 0xFF, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09})},
        {"option index out of range",
         Bytes({0x06, 0x00, 0x02, 0x02, 0x02, 0x07, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09}),
         Bytes({0x06, 0x00, 0x02, 0x02, 0x02, 0xFF, 0x08, 0x08, 0x08, 0x08, 0x02, 0x29, 0x09})},
        {"key index out of range",
         Bytes({0x06, 0x00, 0x02, 0x03, 0x08, 0x08, 0x08, 0x08, 0x03, 0x00, 0x01, 0x09}),
         Bytes({0x06, 0x00, 0x02, 0x03, 0x08, 0x08, 0x08, 0x08, 0x02, 0xFF, 0x09})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<THotKeyEntry> entries;
        // Out-of-range values do not count as damage: the tags are valid, so reading can go on to
        // the next field.
        EXPECT_EQ(DecodeDefinitionFile(FileWithRecord(c.stored), entries).Status,
                  TLoadStatus::Loaded);
        EXPECT_EQ(EncodeDefinitionFile(entries), FileWithRecord(c.written));
    }
}

TEST(DefinitionFile, OtherHeaderAndTrailingBytesAreDroppedOnSave) {
    // Any string will do as the header, here the single letter X, and whatever follows the end
    // mark is ignored. Neither is kept in the entries, so saving gives the standard bytes again.
    const auto odd = Bytes({0x06, 0x01, 'X'}) + WorkedExample.substr(Header.size()) + "trailing";
    std::vector<THotKeyEntry> entries;
    EXPECT_EQ(DecodeDefinitionFile(odd, entries).Status, TLoadStatus::Loaded);
    EXPECT_EQ(EncodeDefinitionFile(entries), WorkedExample);
}

TEST(DefinitionFile, EveryCutShortFileKeepsWhatWasReadAndNeverMore) {
    // The loop stops one byte short of the full size. Even at length 70, where both entries are
    // complete, the missing end mark makes the file damaged.
    for (std::size_t length = 0; length < WorkedExample.size(); ++length) {
        SCOPED_TRACE(length);
        // The decoder must empty the list even when it fails at the first byte. If this entry
        // stayed, its description would not match Notepad below.
        std::vector<THotKeyEntry> entries = {{"left over", "", "", "", "No"}};
        const auto result = DecodeDefinitionFile(WorkedExample.substr(0, length), entries);
        EXPECT_EQ(result.Status, TLoadStatus::Damaged);
        EXPECT_LE(result.Offset, length);
        ASSERT_LE(entries.size(), 2u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // What was read is true to the file; a cut-short entry is never active.
            EXPECT_EQ(entries[i].Description, WorkedEntries[i].Description);
            // The active flag is the last byte of a record, at offset 49 for the first and 69 for
            // the second, so an entry is complete from length 50 or 70. Below that, the last entry
            // in the list must be inactive, so that a half-read hot key is not taken as active.
            if (i + 1 == entries.size() && length < (i == 0 ? 50u : 70u))
                EXPECT_EQ(entries[i].Active, "No");
            else
                EXPECT_EQ(entries[i], WorkedEntries[i]);
        }
    }
}

TEST(DefinitionFile, CutShortEntryKeepsTheFieldsReadBeforeTheDamage) {
    // Notepad cut after its target: the description and target survive, inactive.
    const auto cut = WorkedExample.substr(0, 43);
    std::vector<THotKeyEntry> entries;
    const auto result = DecodeDefinitionFile(cut, entries);
    EXPECT_EQ(result.Status, TLoadStatus::Damaged);
    EXPECT_EQ(result.Offset, 43u);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "Notepad");
    EXPECT_EQ(entries[0].Action, "Execute Program");
    EXPECT_EQ(entries[0].Target, "notepad.exe");
    EXPECT_EQ(entries[0].Active, "No");
}

TEST(DefinitionFile, DamageStopsReadingWithTheEntriesBefore) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t entries;
        std::size_t offset;
    };
    auto damagedSecond = WorkedExample;
    damagedSecond[50] = 0x02; // second description tag becomes an integer tag
    // The offset names the start of the value that could not be read, not the place inside it
    // where the data ran out: a string claiming 0x7FFFFFFF bytes is reported at its tag, 19. An
    // entry whose description cannot be read is not added, so damage at 50 leaves one entry.
    const Case cases[] = {
        {"header not a string", Bytes({0x02, 0x00, 0x01, 0x00}), 0, 0},
        {"no list begin", Header + Bytes({0x06, 0x00}), 0, 18},
        {"ends after list begin", Header + Bytes({0x01}), 0, 19},
        {"second record damaged", damagedSecond, 1, 50},
        {"string length past the end", Header + Bytes({0x01, 0x0C, 0xFF, 0xFF, 0xFF, 0x7F}), 0, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<THotKeyEntry> entries = {{"old", "", "", "", "No"}};
        const auto result = DecodeDefinitionFile(c.bytes, entries);
        EXPECT_EQ(result.Status, TLoadStatus::Damaged);
        EXPECT_EQ(result.Offset, c.offset);
        EXPECT_EQ(entries.size(), c.entries);
    }
}

TEST(DefinitionFile, LoadLeavesTheListAloneWhenTheFileIsMissingOrNotReadable) {
    TFakeFileStore files;
    // One byte above the limit is enough to be refused, before the content matters.
    files.Files["/x/big.def"] = std::string(MaxDefinitionFileSize + 1, '\0');
    const struct {
        const char* path;
        TLoadStatus status;
    } cases[] = {{"/x/none.def", TLoadStatus::Missing}, {"/x/big.def", TLoadStatus::NotOpened}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Unlike decoding damaged bytes, which replaces the list, a load that gets no bytes must
        // keep what the caller already has.
        std::vector<THotKeyEntry> entries = {{"kept", "", "", "", "No"}};
        const auto result = LoadDefinitionFile(c.path, entries, files);
        EXPECT_EQ(result.Status, c.status);
        EXPECT_FALSE(result.Error.empty());
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].Description, "kept");
    }
}

TEST(DefinitionFile, SaveHandsTheBytesToTheStoreAndLoadReadsThemBack) {
    TFakeFileStore store;
    EXPECT_TRUE(SaveDefinitionFile("/x/q.def", WorkedEntries, store).Ok);
    EXPECT_EQ(store.Files["/x/q.def"], WorkedExample);
    std::vector<THotKeyEntry> entries;
    EXPECT_EQ(LoadDefinitionFile("/x/q.def", entries, store).Status, TLoadStatus::Loaded);
    EXPECT_EQ(entries, WorkedEntries);

    // The store's failure must reach the caller with its message unchanged, as it already names
    // the path and the cause.
    store.ReplaceResult = {false, "/x/q.def: No space left on device"};
    const auto failed = SaveDefinitionFile("/x/q.def", WorkedEntries, store);
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Error, "/x/q.def: No space left on device");
}

TEST(DefinitionFile, FileNameReplacesTheExtension) {
    EXPECT_EQ(DefinitionFileName("/usr/bin/quorvane"), "/usr/bin/quorvane.def");
    // Only a dot in the last path component starts an extension. The dots in "q.v2" and ".config"
    // belong to directories and must survive; a name without an extension gets one appended.
    EXPECT_EQ(DefinitionFileName("/opt/q.v2/quorvane.exe"), "/opt/q.v2/quorvane.def");
    EXPECT_EQ(DefinitionFileName("/home/u/.config/quorvane/quorvane"),
              "/home/u/.config/quorvane/quorvane.def");
    EXPECT_EQ(ChangeFileExt("/a/b.c/name", ".ini"), "/a/b.c/name.ini");
}
