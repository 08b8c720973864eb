#include "atomicfilestore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

class AtomicFileStore : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvane-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Folder = pattern;
        Target = Folder / "quorvane.def";
    }
    void TearDown() override {
        fs::permissions(Folder, fs::perms::owner_all);
        fs::remove_all(Folder);
    }
    std::vector<fs::path> FolderContent() const {
        std::vector<fs::path> names;
        for (const auto& item : fs::directory_iterator(Folder))
            names.push_back(item.path().filename());
        return names;
    }
    // Runs the replace in a child process under the given restriction and returns its result.
    TFileResult ReplaceInChild(void (*restrict)(), const std::string& bytes) {
        int channel[2];
        EXPECT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            restrict();
            TAtomicFileStore store;
            const auto result = store.Replace(Target.string(), bytes);
            const std::string report = (result.Ok ? "1" : "0") + result.Error;
            [[maybe_unused]] auto written = ::write(channel[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(channel[1]);
        std::string report;
        char buffer[512];
        ssize_t count;
        while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0)
            report.append(buffer, static_cast<std::size_t>(count));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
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

TEST_F(AtomicFileStore, FolderNotWritableLeavesTheOldFile) {
    TAtomicFileStore store;
    ASSERT_TRUE(store.Replace(Target.string(), "old content").Ok);
    // Root writes anywhere, so as root the child gives up root before it tries.
    ::chmod(Folder.c_str(), ::geteuid() == 0 ? 0755 : 0555);
    ::chmod(Target.c_str(), 0644);
    const auto result = ReplaceInChild(
        [] {
            if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(1);
        },
        "new content");
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find("Permission denied"), std::string::npos) << result.Error;
    EXPECT_EQ(ReadFile(Target), "old content");
    EXPECT_EQ(FolderContent(), std::vector<fs::path>{"quorvane.def"});
}

TEST_F(AtomicFileStore, WriteFailingPartWayLeavesTheOldFileAndNoTemporary) {
    TAtomicFileStore store;
    ASSERT_TRUE(store.Replace(Target.string(), "old content").Ok);
    // A file size limit makes the write fail after 4 KiB, as a full disk would.
    const auto result = ReplaceInChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        std::string(100000, 'n'));
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Error.find("File too large"), std::string::npos) << result.Error;
    EXPECT_EQ(ReadFile(Target), "old content");
    EXPECT_EQ(FolderContent(), std::vector<fs::path>{"quorvane.def"});
}
