// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfilestore.h"
#include "freedesktoptrash.h"
#include "iniprofilefile.h"
#include "xbelrecentdocuments.h"

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks three file-based services: INI values by the Windows profile rules, emptying a
// freedesktop trash, and clearing a recent documents list. The profile rules are tested first as
// plain functions from text to text, with tables and no disk, then through TIniProfileFile on real
// files, where caching and refused writes come in. The file tests share one fixture that gives
// each test its own scratch folder and a store, through which the profile file and the recent
// documents list do their saving.
struct TReadCase {
    const char* Text;
    const char* Expected;
};

TEST(ProfileRulesTest, ReadsAsWindowsDoes) {
    // Section and key names ignore case and surrounding blanks, and the first match wins. One
    // matching pair of outer quotes comes off, so "a" "b" loses just its first and last quote. A
    // key present with no value gives an empty string, not the default, while a line without an
    // equals sign or behind a semicolon is no key at all.
    const std::vector<TReadCase> cases = {
        {"[Browser]\nPath=firefox\n", "firefox"},
        {"[browser]\r\npath = \"/opt/my browser/run\" \r\nX=1\r\n", "/opt/my browser/run"},
        {"  [ Browser ]  \n  Path\t=\t'x y'  \n", "x y"},
        {"[Other]\nPath=no\n[Browser]\nPath=yes", "yes"},
        {"[Browser]\nPath=first\nPath=second\n", "first"},
        {"[Browser]\nPath=\n", ""},
        {"[Browser]\nPath=a=b\n", "a=b"},
        {"[Browser]\nPath=\"unbalanced\n", "\"unbalanced"},
        {"[Browser]\nPath=\"a\" \"b\"\n", "a\" \"b"},
        {"[Browser]\nPath='mixed\"\n", "'mixed\""},
        {"\xEF\xBB\xBF[Browser]\nPath=x\n", "x"},
        {"", "default"},
        {"Path=outside any section\n[Browser]\n", "default"},
        {"[Browser]\n[Other]\nPath=no\n", "default"},
        {"[Browser]\n;Path=commented\nPath\n", "default"},
        {"[Browsers]\nPath=no\n", "default"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Text);
        EXPECT_EQ(ReadProfileString(test.Text, "Browser", "Path", "default", 1024), test.Expected);
    }
}

TEST(ProfileRulesTest, CutsTheValueToTheBuffer) {
    const std::string text = "[Browser]\nPath=abcdef\n";
    // The size counts a closing zero as the Windows call does: 4 leaves room for "abc", 7 for all
    // six letters, and 0 for nothing.
    EXPECT_EQ(ReadProfileString(text, "Browser", "Path", "", 4), "abc");
    EXPECT_EQ(ReadProfileString(text, "Browser", "Path", "", 7), "abcdef");
    EXPECT_EQ(ReadProfileString(text, "Browser", "Path", "", 0), "");
    // The default is cut by the same rule, to four letters here.
    EXPECT_EQ(ReadProfileString("", "Browser", "Path", "defaults", 5), "defa");
    // Never half a character.
    EXPECT_EQ(ReadProfileString("[B]\nP=a\xC3\xA9z\n", "B", "P", "", 3), "a");
    // The accented letter takes two bytes. Size 3 leaves room for two bytes, which would split it,
    // so it was dropped whole above; size 4 holds "a" and both its bytes.
    EXPECT_EQ(ReadProfileString("[B]\nP=a\xC3\xA9z\n", "B", "P", "", 4), "a\xC3\xA9");
    const std::string longValue(2000, 'x');
    EXPECT_EQ(ReadProfileString("[Browser]\nPath=" + longValue, "Browser", "Path", "", 1024),
              std::string(1023, 'x'));
}

// The whole text before and after setting Path to v in section Browser.
struct TWriteCase {
    const char* Before;
    const char* After;
};

TEST(ProfileRulesTest, WritesKeepingTheOtherLines) {
    // New lines take the ending the text already uses. An existing key keeps its spelling but
    // loses the blanks around it. A new key goes after the section's last filled line, before the
    // blank line that parts it from the next section, and a new section goes at the end behind a
    // blank line, unless the text was empty.
    const std::vector<TWriteCase> cases = {
        {"", "[Browser]\nPath=v\n"},
        {"[Browser]\r\nPath=old\r\nX=1\r\n", "[Browser]\r\nPath=v\r\nX=1\r\n"},
        {"[Browser]\n  PATH = old  \nX=1", "[Browser]\nPATH=v\nX=1"},
        {"; note\n[Other]\nA=1\n", "; note\n[Other]\nA=1\n\n[Browser]\nPath=v\n"},
        {"[A]\r\nk=1", "[A]\r\nk=1\r\n\r\n[Browser]\r\nPath=v\r\n"},
        {"[browser]\nOther=1\n\n[Next]\nB=2\n", "[browser]\nOther=1\nPath=v\n\n[Next]\nB=2\n"},
        {"[Browser]\nX=1", "[Browser]\nX=1\nPath=v\n"},
        {"[Browser]\n[Next]\nPath=not this\n", "[Browser]\nPath=v\n[Next]\nPath=not this\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Before);
        EXPECT_EQ(WriteProfileString(test.Before, "Browser", "Path", "v"), test.After);
    }
}

// A missing file reads as empty text.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Rewrites an existing file in place. The unnamed stream closes at the end of its statement, so
// the bytes are in the file on return.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Used under three aliases, so that each service gets its own suite name.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvane-commands-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override { fs::remove_all(Folder); }

    fs::path Folder;
    TAtomicFileStore Store;
};

using IniProfileFileTest = ScratchFolderTest;

TEST_F(IniProfileFileTest, ReadsAndWritesTheFile) {
    TIniProfileFile profile(Store);
    const auto ini = (Folder / "WinQuorvane.ini").string();
    EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "none", 1024, ini), "none");

    WriteFile(ini, "[Window]\r\nLeft=10\r\n");
    ASSERT_TRUE(profile.WritePrivateProfileString("Browser", "Path", "firefox -new", ini).Ok);
    // The new section takes CRLF from the lines already in the file.
    EXPECT_EQ(ReadFile(ini), "[Window]\r\nLeft=10\r\n\r\n[Browser]\r\nPath=firefox -new\r\n");
    EXPECT_EQ(profile.GetPrivateProfileString("BROWSER", "path", "", 1024, ini), "firefox -new");

    // A line break would smuggle in lines of its own.
    EXPECT_FALSE(profile.WritePrivateProfileString("Browser", "Path", "x\n[Evil]\nA=1", ini).Ok);
    EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "", 1024, ini), "firefox -new");

    // The missing folder is not created; the write fails instead.
    EXPECT_FALSE(
        profile.WritePrivateProfileString("Browser", "Path", "x", (Folder / "no/such.ini").string())
            .Ok);
}

// Counts what reaches the disk.
class TCountingStore : public TAtomicFileStore {
public:
    TFileContents Read(const std::string& path, std::size_t limit) override {
        ++Reads;
        return TAtomicFileStore::Read(path, limit);
    }
    int Reads = 0;
};

TEST_F(IniProfileFileTest, ReadsTheFileAgainOnlyWhenItChanged) {
    TCountingStore store;
    TIniProfileFile profile(store);
    const auto ini = (Folder / "WinQuorvane.ini").string();
    WriteFile(ini, "[Browser]\nPath=firefox\n");
    // Three lookups cost one read, so the contents are kept between calls.
    for (int press = 0; press < 3; ++press)
        EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "", 1024, ini), "firefox");
    EXPECT_EQ(store.Reads, 1);

    // Same size, rewritten in place: the file times tell.
    WriteFile(ini, "[Browser]\nPath=opera22\n");
    // Both values have seven letters, so the size tells nothing, and two quick writes may get the
    // same time stamp. The modification time is therefore moved ten seconds ahead, and the access
    // time left as it is.
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), later, 0), 0);
    EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "", 1024, ini), "opera22");
    EXPECT_EQ(store.Reads, 2);

    // A write through the profile must show in the next lookup, and a file removed behind its back
    // must not go on answering from the kept contents.
    ASSERT_TRUE(profile.WritePrivateProfileString("Browser", "Path", "lynx", ini).Ok);
    EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "", 1024, ini), "lynx");
    fs::remove(ini);
    EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "gone", 1024, ini), "gone");
}

TEST_F(IniProfileFileTest, ANonRegularFileReadsAsDefaultsAndIsNotReplaced) {
    TIniProfileFile profile(Store);
    const auto fifo = Folder / "fifo.ini";
    // No one writes to this FIFO, so a plain open for reading would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto toZero = Folder / "zero.ini";
    fs::create_symlink("/dev/zero", toZero);
    // The third path is the scratch folder itself, as a directory in place of a file.
    for (const auto& ini : {fifo, toZero, Folder}) {
        SCOPED_TRACE(ini);
        EXPECT_EQ(profile.GetPrivateProfileString("Browser", "Path", "none", 1024, ini), "none");
        EXPECT_FALSE(profile.WritePrivateProfileString("Browser", "Path", "x", ini).Ok);
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(toZero));
}

using FreedesktopTrashTest = ScratchFolderTest;

TEST_F(FreedesktopTrashTest, EmptiesFilesFoldersInfoAndSizes) {
    const auto trash = Folder / "Trash";
    WriteFile(trash / "files/a.txt", "a");
    WriteFile(trash / "files/folder/sub/b.txt", "b");
    WriteFile(trash / "files/.hidden", "h");
    WriteFile(Folder / "elsewhere/keep.txt", "keep");
    // Emptying must remove this link without going through it; keep.txt, checked at the end, shows
    // whether it did.
    fs::create_directory_symlink(Folder / "elsewhere", trash / "files/link");
    // Each entry in files has its record in info under the same name plus .trashinfo.
    for (const char* name : {"a.txt", "folder", ".hidden", "link"})
        WriteFile(trash / "info" / (std::string(name) + ".trashinfo"), "[Trash Info]\n");
    WriteFile(trash / "directorysizes", "1 2 folder\n");

    const auto result = TFreedesktopTrash(Folder.string()).EmptyTrash();

    EXPECT_TRUE(result.Ok) << result.Error;
    // is_empty throws for a missing path, so the two folders themselves have to survive.
    EXPECT_TRUE(fs::is_empty(trash / "files"));
    EXPECT_TRUE(fs::is_empty(trash / "info"));
    EXPECT_FALSE(fs::exists(trash / "directorysizes"));
    EXPECT_EQ(ReadFile(Folder / "elsewhere/keep.txt"), "keep");
}

TEST_F(FreedesktopTrashTest, NoTrashIsEmptyAlready) {
    // Success with nothing to do, and no trash folder made on the way.
    EXPECT_TRUE(TFreedesktopTrash(Folder.string()).EmptyTrash().Ok);
    EXPECT_FALSE(fs::exists(Folder / "Trash"));
}

using XbelRecentDocumentsTest = ScratchFolderTest;

TEST_F(XbelRecentDocumentsTest, ClearsTheListAndLeavesAMissingOneMissing) {
    const auto list = Folder / "recently-used.xbel";
    TXbelRecentDocuments recent(list.string(), Store);
    EXPECT_TRUE(recent.ClearRecentDocuments().Ok);
    EXPECT_FALSE(fs::exists(list));

    WriteFile(list, "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark href=\"file:///a\"/>"
                    "</xbel>\n");
    // Clearing must keep this mode, although the contents are replaced.
    fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(recent.ClearRecentDocuments().Ok);
    EXPECT_EQ(ReadFile(list), EmptyXbelList);
    EXPECT_EQ(fs::status(list).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(XbelRecentDocumentsTest, AListKeptAsALinkStaysALink) {
    const auto list = Folder / "recently-used.xbel";
    TXbelRecentDocuments recent(list.string(), Store);

    // Linked to /dev/null, the usual way to keep no list: nothing to clear, nothing made.
    fs::create_symlink("/dev/null", list);
    EXPECT_TRUE(recent.ClearRecentDocuments().Ok);
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(fs::read_symlink(list), "/dev/null");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // Linked into a dotfiles folder: the file there is cleared.
    fs::remove(list);
    WriteFile(Folder / "dotfiles/recent.xbel", "<xbel><bookmark href=\"file:///a\"/></xbel>\n");
    fs::permissions(Folder / "dotfiles/recent.xbel",
                    fs::perms::owner_read | fs::perms::owner_write);
    // Relative, so it has to be resolved from the link's own folder.
    fs::create_symlink("dotfiles/recent.xbel", list);
    EXPECT_TRUE(recent.ClearRecentDocuments().Ok);
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(ReadFile(Folder / "dotfiles/recent.xbel"), EmptyXbelList);
    // Read through the link, so this is the mode of the file in dotfiles.
    EXPECT_EQ(fs::status(list).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
