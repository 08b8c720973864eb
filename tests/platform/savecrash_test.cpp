// SPDX-License-Identifier: GPL-3.0-or-later
// The crash-safe save under SIGKILL: a helper saves in a loop and is killed at random moments;
// after each kill the file must be one of the two complete encodings, and a temporary left by
// one kill must be gone once the next save has run.
#include "savecrash_lists.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Temporaries(const fs::path& folder, const std::string& fileName) {
    std::set<std::string> found;
    for (const auto& item : fs::directory_iterator(folder)) {
        const auto name = item.path().filename().string();
        if (name.rfind("." + fileName, 0) == 0)
            found.insert(name);
    }
    return found;
}

// Starts the helper with its standard output on a pipe; the read end is returned in readEnd.
pid_t StartHelper(const std::string& path, const char* mode, int& readEnd) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string helper = SAVECRASH_HELPER;
    std::vector<char*> argv{helper.data(), const_cast<char*>(path.c_str()), const_cast<char*>(mode),
                            nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    readEnd = pipeEnds[0];
    return pid;
}

TEST(SaveCrash, EveryKillLeavesACompleteFileAndNoLastingTemporary) {
    const fs::path folder =
        fs::temp_directory_path() / ("quorvane-savecrash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string fileName = "hotkeys.hkd";
    const fs::path file = folder / fileName;
    const std::string older = SaveCrashEncoding(false);
    const std::string newer = SaveCrashEncoding(true);
    ASSERT_NE(older, newer);
    {
        std::ofstream out(file, std::ios::binary);
        out << older;
    }

    constexpr int Kills = 1000;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int foundOlder = 0, foundNewer = 0, leftTemporaries = 0;
    std::set<std::string> previous;
    const auto started = std::chrono::steady_clock::now();
    for (int kill = 0; kill < Kills; ++kill) {
        int readEnd = -1;
        const pid_t pid = StartHelper(file.string(), kill % 2 ? "new" : "old", readEnd);
        ASSERT_GT(pid, 0);
        char ready = 0;
        const bool running = ::read(readEnd, &ready, 1) == 1;
        ::close(readEnd);
        ASSERT_TRUE(running) << "the helper did not save";
        // Every temporary of the last kill has been met by at least one save since.
        for (const auto& name : previous)
            EXPECT_FALSE(fs::exists(folder / name)) << name << " outlived the next save";
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself: " << status;

        const std::string bytes = ReadAll(file);
        const bool isOlder = bytes == older, isNewer = bytes == newer;
        ASSERT_TRUE(isOlder || isNewer) << "kill " << kill << ": " << bytes.size() << " bytes";
        foundOlder += isOlder;
        foundNewer += isNewer;
        previous = Temporaries(folder, fileName);
        leftTemporaries += !previous.empty();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    int readEnd = -1;
    const pid_t pid = StartHelper(file.string(), "once", readEnd);
    ASSERT_GT(pid, 0);
    ::close(readEnd);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(file), older);
    EXPECT_TRUE(Temporaries(folder, fileName).empty());

    std::printf("save crash: %d kills in %.1f s; old file %d times, new file %d times; "
                "%d kills left a temporary (removed by the next save)\n",
                Kills, seconds, foundOlder, foundNewer, leftTemporaries);
    // Each start completes one save of the list it starts with, so both must have been seen.
    EXPECT_GT(foundNewer, 0);
    EXPECT_GT(foundOlder, 0);
    fs::remove_all(folder);
}

} // namespace
