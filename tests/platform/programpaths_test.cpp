// SPDX-License-Identifier: GPL-3.0-or-later
#include "childoutput.h"
#include "programpaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds small folder trees under a fresh temporary root and checks whether ProgramBasePathFor
// keeps a program's files beside it or in the per-user folder. UserConfigHome, which supplies that
// per-user location, is tested through the environment. Steps that give up root or remove HOME run
// inside ChildOutput, because the test process could not undo the first and later tests depend on
// the second.
class ProgramPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it can't be a string literal.
        char pattern[] = "/tmp/quorvane-paths-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Root = pattern;
        // Only named, not created, so a test can tell whether the code under test made it.
        Config = Root / "config";
    }
    void TearDown() override {
        fs::permissions(Root, fs::perms::owner_all);
        fs::remove_all(Root);
    }
    // The returned path of the empty program file is also the base path expected when files stay
    // beside the program.
    fs::path Program(const fs::path& folder) {
        fs::create_directories(Root / folder);
        std::ofstream(Root / folder / "quorvane") << "";
        return Root / folder / "quorvane";
    }
    // The first "quorvane" is a folder, the second the base name of the files in it.
    std::string PerUser() const { return (Config / "quorvane" / "quorvane").string(); }

    fs::path Root;
    fs::path Config;
};

TEST_F(ProgramPaths, AWritableFolderKeepsTheFilesBesideTheProgram) {
    const auto build = Program("build/app");
    std::ofstream(Root / "build/app/quorvane.html") << ""; // a build or portable copy has one
    EXPECT_EQ(ProgramBasePathFor(build, Config), build.string());
    // Choosing the program's own folder must not create the per-user one as a side effect.
    EXPECT_FALSE(fs::exists(Config / "quorvane"));
}

TEST_F(ProgramPaths, AnInstalledProgramUsesThePerUserFolderEvenWhenItsFolderIsWritable) {
    const auto installed = Program("prefix/bin");
    fs::create_directories(Root / "prefix/share/quorvane");
    // Makes sure the folder is writable, so the per-user result comes from share/quorvane next to
    // bin and not from missing write access.
    ASSERT_EQ(::access(installed.parent_path().c_str(), W_OK), 0);
    EXPECT_EQ(ProgramBasePathFor(installed, Config), PerUser());
    EXPECT_TRUE(fs::is_directory(Config / "quorvane"));
}

TEST_F(ProgramPaths, AShareFolderOfAnotherProgramDoesNotMakeItInstalled) {
    const auto program = Program("prefix/bin");
    fs::create_directories(Root / "prefix/share/other");
    EXPECT_EQ(ProgramBasePathFor(program, Config), program.string());
}

TEST_F(ProgramPaths, AReadOnlyFolderOrAnUnknownProgramUsesThePerUserFolder) {
    // An empty path stands for a program whose location is unknown.
    EXPECT_EQ(ProgramBasePathFor({}, Config), PerUser());
    const auto program = Program("readonly");
    fs::permissions(Root / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(ProgramBasePathFor(program, Config), PerUser());
        return;
    }
    // Root writes anywhere: a child that has given up root asks instead, with a configuration
    // folder it may write to.
    fs::create_directories(Config);
    fs::permissions(Config, fs::perms::all);
    // mkdtemp gives access to the owner alone; the execute bits let the child's other user id pass
    // through Root to reach Config.
    fs::permissions(Root, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const std::string base = ChildOutput([&] {
        // Real, effective and saved ids all change, so the child keeps no way back to root.
        if (::setresuid(65534, 65534, 65534) != 0)
            ::_exit(1);
        return ProgramBasePathFor(program, Config);
    });
    EXPECT_EQ(base, PerUser());
}

TEST(UserConfigHome, TakesAnAbsoluteXdgConfigHomeElseTheHomeConfigFolder) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv calls below may invalidate the pointer from getenv.
    const std::string config = savedConfig ? savedConfig : "";
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent", 1);
    const fs::path home = std::getenv("HOME");

    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(UserConfigHome(), fs::path("/somewhere/config"));
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // relative paths are to be ignored
    EXPECT_EQ(UserConfigHome(), home / ".config");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigHome(), home / ".config");

    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (savedConfig)
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

} // namespace

TEST(UserConfigHome, WithoutHomeTheUsersOwnFolderAndNeverASharedOne) {
    // A child, so the environment of the other tests stays as it is.
    const std::string report = ChildOutput([] {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        std::string report = UserConfigHome().string() + "\n";
        // User nobody's home folder (/nonexistent) is not there: no home at all.
        if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) == 0)
            report += UserConfigHome().string() + "|" +
                      ProgramBasePathFor("/usr/bin/quorvane", UserConfigHome()) + "\n";
        return report;
    });

    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::string own = (fs::path(user->pw_dir) / ".config").string();
    // As root the child adds a second line for user nobody: an empty configuration home, the bar
    // and an empty base path, hence "|" alone.
    if (::geteuid() == 0)
        EXPECT_EQ(report, own + "\n|\n");
    else
        EXPECT_EQ(report, own + "\n");
}
