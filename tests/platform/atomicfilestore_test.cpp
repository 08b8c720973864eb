// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfilestore.h"
#include "childoutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises the file store on real files: saving a whole file over another, refusing what may not
// be written, following links, clearing dead temporaries, concurrent saves and bounded reads. The
// fixture makes a fresh folder before each test and removes it afterwards, and the tests save to
// Target inside it. A test that must give up rights or lower a limit goes through ReplaceInChild,
// whose fork keeps the change out of the test process. After a save, ReadFile tells which bytes
// won and FolderContent whether a temporary stayed behind.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The fixture, not the store under test, which is TAtomicFileStore.
class AtomicFileStore : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, and Folder
        // may be set from it only afterwards.
        char pattern[] = "/tmp/quorvane-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Folder = pattern;
        Target = Folder / "quorvane.def";
    }
    void TearDown() override {
        // A test may leave the folder at 0555, and its entries can be unlinked only once the owner
        // may write to it again.
        fs::permissions(Folder, fs::perms::owner_all);
        fs::remove_all(Folder);
    }
    // The order is whatever the directory gives, so compare the result only with a list of one
    // name, or sort it first.
    std::vector<fs::path> FolderContent() const {
        std::vector<fs::path> names;
        for (const auto& item : fs::directory_iterator(Folder))
            names.push_back(item.path().filename());
        return names;
    }
    // Runs the replace in a child process under the given restriction and returns its result.
    TOutcome ReplaceInChild(void (*restrict)(), const std::string& bytes) {
        // The child's answer is one string: a digit for Ok, then the error text, so a refusal
        // arrives as "0" followed by its message.
        const std::string report = ChildOutput([&] {
            restrict();
            const auto result = TAtomicFileStore().Replace(Target.string(), bytes);
            return (result.Ok ? "1" : "0") + result.Error;
        });
        // An empty report means the child ended before answering. That fails the test here, and
        // the guard below keeps substr(1) from throwing on the empty string.
        EXPECT_FALSE(report.empty());
        return {report.starts_with("1"), report.empty() ? "" : report.substr(1)};
    }

    fs::path Folder;
    fs::path Target;
};

} // namespace

TEST_F(AtomicFileStore, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    TAtomicFileStore store;
    ASSERT_TRUE(store.Replace(Target.string(), "first").Ok);
    EXPECT_EQ(ReadFile(Target), "first");

    // Set by hand, so the mode expected below does not depend on the umask.
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(store.Replace(Target.string(), "second, longer").Ok);
    EXPECT_EQ(ReadFile(Target), "second, longer");
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FolderContent(), std::vector<fs::path>{"quorvane.def"});
}

TEST_F(AtomicFileStore, MissingFolderIsReportedWithTheSystemMessage) {
    TAtomicFileStore store;
    const auto result = store.Replace((Folder / "gone" / "q.def").string(), "x");
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find("No such file or directory"), std::string::npos) << result.Error;
}

// Root writes anywhere, so as root the child gives up root before it tries; the file is then
// that user's own.
TEST_F(AtomicFileStore, WhatTheUserMayNotWriteIsNotReplaced) {
    // The folder keeps the test user as its owner. Run as root, the child becomes another user,
    // whom 0755 already denies writing; otherwise the child owns the folder and only 0555 stops
    // it. In the second case the folder would allow the rename, so the refusal has to come from
    // the file's own mode.
    const struct {
        const char* what;
        mode_t folder, file;
    } cases[] = {
        {"folder not writable", mode_t(::geteuid() == 0 ? 0755 : 0555), 0644},
        // Renaming needs only the folder's write right.
        {"file read-only in a writable folder", 0777, 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(Folder.c_str(), 0700);
        TAtomicFileStore store;
        // The chmod to 0700 just above undoes the previous case's 0555; without it an ordinary
        // user could not save this starting file in the second round.
        ASSERT_TRUE(store.Replace(Target.string(), "old content").Ok);
        ::chmod(Folder.c_str(), c.folder);
        ::chmod(Target.c_str(), c.file);
        // The same user id as the child takes, so the file's owner bits are the ones that apply to
        // it.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(Target.c_str(), 65534, 65534), 0);
        }
        const auto result = ReplaceInChild(
            [] {
                // All three ids change, so the child cannot return to root. If that fails it exits
                // without a report, which ReplaceInChild turns into a test failure.
                if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
                    ::_exit(1);
            },
            "new content");
        EXPECT_FALSE(result.Ok);
        EXPECT_NE(result.Error.find("Permission denied"), std::string::npos) << result.Error;
        EXPECT_EQ(ReadFile(Target), "old content");
        EXPECT_EQ(FolderContent(), std::vector<fs::path>{"quorvane.def"});
    }
}

TEST_F(AtomicFileStore, WriteFailingPartWayLeavesTheOldFileAndNoTemporary) {
    TAtomicFileStore store;
    ASSERT_TRUE(store.Replace(Target.string(), "old content").Ok);
    // A file size limit makes the write fail after 4 KiB, as a full disk would.
    const auto result = ReplaceInChild(
        [] {
            // By default this signal kills the process at the limit. Ignored, it lets the write
            // fail with an error the child can still report.
            std::signal(SIGXFSZ, SIG_IGN);
            // Of the 100000 bytes at most 4096 fit. The report itself goes through a pipe, which
            // this limit does not touch.
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        std::string(100000, 'n'));
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find("File too large"), std::string::npos) << result.Error;
    EXPECT_EQ(ReadFile(Target), "old content");
    // The partly written temporary must be gone as well.
    EXPECT_EQ(FolderContent(), std::vector<fs::path>{"quorvane.def"});
}

TEST_F(AtomicFileStore, ALinkStaysALinkAndItsLastTargetIsReplaced) {
    TAtomicFileStore store;
    fs::create_directories(Folder / "dotfiles");
    std::ofstream(Folder / "dotfiles/q.def") << "old";
    fs::permissions(Folder / "dotfiles/q.def", fs::perms::owner_read | fs::perms::owner_write);
    // The chain is quorvane.def, middle.def, dotfiles/q.def. Both links have to be followed before
    // the rename, or the rename would put a plain file in place of a link.
    fs::create_symlink("middle.def", Target); // relative, from the link's folder
    fs::create_symlink(Folder / "dotfiles/q.def", Folder / "middle.def"); // absolute
    ASSERT_TRUE(store.Replace(Target.string(), "new").Ok);
    EXPECT_TRUE(fs::is_symlink(Target));
    EXPECT_TRUE(fs::is_symlink(Folder / "middle.def"));
    EXPECT_EQ(ReadFile(Folder / "dotfiles/q.def"), "new");
    // status follows links, so this is the mode of dotfiles/q.def.
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link to a file not made yet makes it there.
    fs::remove(Target);
    fs::create_symlink("dotfiles/later.def", Target);
    ASSERT_TRUE(store.Replace(Target.string(), "made").Ok);
    EXPECT_TRUE(fs::is_symlink(Target));
    EXPECT_EQ(ReadFile(Folder / "dotfiles/later.def"), "made");
}

TEST_F(AtomicFileStore, ALinkToWhatIsNoRegularFileIsRefusedAndLeftAlone) {
    TAtomicFileStore store;
    fs::create_symlink("/dev/null", Target);
    const auto toNull = store.Replace(Target.string(), "x");
    EXPECT_FALSE(toNull.Ok);
    EXPECT_NE(toNull.Error.find("not a regular file"), std::string::npos) << toNull.Error;
    EXPECT_EQ(fs::read_symlink(Target), "/dev/null");
    // Run as root, a rename onto the resolved path would have put a plain file in place of the
    // device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    fs::remove(Target);
    // The bare file name is relative, so the link names itself and never resolves.
    fs::create_symlink(Target.filename(), Target); // a loop
    EXPECT_FALSE(store.Replace(Target.string(), "x").Ok);
    EXPECT_TRUE(fs::is_symlink(Target));
}

TEST_F(AtomicFileStore, OnlyItsOwnDeadTemporariesAreCleanedUp) {
    TAtomicFileStore store;
    // Near misses: editor backups, other suffixes, a marker with too short a middle part, and a
    // well-formed temporary that belongs to another file.
    const std::vector<std::string> neighbours = {".quorvane.def.swp",
                                                 ".quorvane.def.bak",
                                                 ".quorvane.def.orig",
                                                 ".quorvane.def.2024",
                                                 ".quorvane.def.1a2B3c",
                                                 ".quorvane.def.quorvane-short.tmp",
                                                 ".other.def.quorvane-aaaaaaaaaaaa.tmp"};
    for (const auto& name : neighbours)
        std::ofstream(Folder / name) << "mine";
    const std::string dead = ".quorvane.def.quorvane-AbCdEf012345.tmp";
    const std::string live = ".quorvane.def.quorvane-zzzzzzzzzzzz.tmp";
    // Makes sure the cleanup would recognise both names; otherwise the survival of the live one
    // would prove nothing.
    ASSERT_TRUE(IsTemporaryOf(dead, "quorvane.def"));
    ASSERT_TRUE(IsTemporaryOf(live, "quorvane.def"));
    std::ofstream(Folder / dead) << "left by a save that died";
    std::ofstream(Folder / live) << "being written";
    // The lock is all that sets the live temporary apart from the dead one. flock belongs to the
    // open file, so it also holds against another open in this same process, and it must last
    // until Replace returns.
    const int writer = ::open((Folder / live).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    ASSERT_TRUE(store.Replace(Target.string(), "saved").Ok);
    ::close(writer);
    for (const auto& name : neighbours)
        EXPECT_EQ(ReadFile(Folder / name), "mine") << name;
    EXPECT_FALSE(fs::exists(Folder / dead));
    EXPECT_TRUE(fs::exists(Folder / live));
}

TEST_F(AtomicFileStore, ConcurrentSavesEachSucceedAndLeaveOneCompleteFile) {
    constexpr int Writers = 12, Rounds = 40;
    // Length and letter both name the writer: writer 3 saves 20003 times 'd'. A file mixed from
    // two saves cannot match.
    auto content = [](int writer) { return std::string(20000 + writer, char('a' + writer)); };
    std::vector<pid_t> children;
    for (int writer = 0; writer < Writers; ++writer) {
        // The child must leave by _exit on each path, or it would return into the test runner and
        // go on as a second copy of it.
        const pid_t child = ::fork();
        if (child == 0) {
            TAtomicFileStore store;
            for (int round = 0; round < Rounds; ++round)
                if (!store.Replace(Target.string(), content(writer)).Ok)
                    ::_exit(1);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string bytes = ReadFile(Target);
    // Keeps the writer number derived from the size below from going negative.
    ASSERT_GE(bytes.size(), 20000u);
    EXPECT_EQ(bytes, content(static_cast<int>(bytes.size()) - 20000));
    EXPECT_EQ(FolderContent(), std::vector<fs::path>{"quorvane.def"});
}

TEST_F(AtomicFileStore, ReadTakesOnlyRegularFilesWithinTheLimit) {
    TAtomicFileStore store;
    std::ofstream(Target) << "0123456789";
    // Opening a FIFO for reading normally waits for a writer, and there is none, so Read has to
    // return without blocking.
    ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Folder / "zero");
    fs::create_directory(Folder / "folder");
    // The limit is inclusive: ten bytes pass a limit of 10 and fail one of 9. Only an absent file
    // counts as Missing; whatever exists but cannot be taken is Failed.
    const struct {
        fs::path path;
        std::size_t limit;
        TReadStatus status;
        const char* error;
    } cases[] = {
        {Target, 10, TReadStatus::Read, ""},
        {Target, 9, TReadStatus::Failed, "larger than the 9 bytes allowed"},
        {Folder / "none", 10, TReadStatus::Missing, "No such file or directory"},
        {Folder / "fifo", 10, TReadStatus::Failed, "not a regular file"},
        {Folder / "zero", 10, TReadStatus::Failed, "not a regular file"},
        {Folder / "folder", 10, TReadStatus::Failed, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto contents = store.Read(c.path.string(), c.limit);
        EXPECT_EQ(contents.Status, c.status);
        EXPECT_EQ(contents.Error, c.error);
        // A failed read hands out no partial bytes.
        EXPECT_EQ(contents.Bytes, c.status == TReadStatus::Read ? "0123456789" : "");
    }
}
