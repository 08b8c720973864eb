// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakemessagewindows.h"
#include "faketrayservice.h"
#include "loggingtrayservice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tests a tray service that passes each call on to an inner service and writes a line about it to
// a log file. The fixture sets a fake service behind it and puts the log in a scratch folder. A
// test makes its calls through the logging service, then compares what came back, what the fake
// recorded and what Lines reads from the file.
class LoggingTrayService : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvane-traylog-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Folder = pattern;
        Window = Windows.CreateWindow([](TMessage&) {});
    }
    void TearDown() override { fs::remove_all(Folder); }

    // The lines written so far, each without its time; the times go to times.
    std::vector<std::string> Lines(std::vector<double>* times = nullptr) const {
        // Read while the log may still be open, so a line has to reach the file by the time its
        // call returns.
        std::ifstream file(Folder / "tray.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            // The time ends at the first space, where strtod stops as well. With no space, npos +
            // 1 wraps to 0 and the whole line is kept.
            const auto space = line.find(' ');
            if (times)
                times->push_back(std::strtod(line.c_str(), nullptr));
            lines.push_back(line.substr(space + 1));
        }
        return lines;
    }

    TNotifyIconData Data(std::uint32_t flags, std::string icon, std::string tip = {}) const {
        return {Window, 0, flags, 0xC000, std::move(icon), std::move(tip)};
    }

    fs::path Folder;
    TFakeMessageWindows Windows;
    // Built from Windows, so it has to be declared after it.
    TFakeTrayService Inner{Windows};
    TWindowHandle Window = 0;
};

TEST_F(LoggingTrayService, ForwardsEveryCallAndLogsEachOnItsOwnLine) {
    std::string error;
    const auto log = TLoggingTrayService::Open((Folder / "tray.log").string(), Inner, error);
    ASSERT_TRUE(log) << error;
    log->NamePicture("STILL", "still bytes");
    log->NamePicture("OTHER", "still bytes"); // the first name stays
    // A name for no bytes must not take hold: an empty icon is still logged as none below.
    log->NamePicture("EMPTY", "");

    log->SetMenu(Window, 0, nullptr);
    // The second add and the second delete are refused because the icon is already there or
    // already gone, and 7 is no known message. Even these must reach the inner service.
    const std::vector<std::pair<std::uint32_t, TNotifyIconData>> calls = {
        {NIM_ADD, Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, "still bytes", "say \"hi\"\\\n\tnow")},
        {NIM_ADD, Data(NIF_ICON, "still bytes")},
        {NIM_MODIFY, Data(NIF_ICON, "abc")},
        {NIM_MODIFY, Data(NIF_TIP | 0x10, "not logged", "")},
        {NIM_MODIFY, Data(NIF_ICON, "")},
        {NIM_DELETE, Data(0, "")},
        {NIM_DELETE, Data(0, "")},
        {7, Data(0, "")},
    };
    std::vector<bool> results;
    for (const auto& [message, data] : calls)
        results.push_back(log->NotifyIcon(message, data));

    EXPECT_EQ(results, (std::vector<bool>{true, false, true, true, true, true, false, false}));
    // One more than the table, for the SetMenu call, which is why the calls below are looked up at
    // i + 1.
    ASSERT_EQ(Inner.Calls.size(), calls.size() + 1);
    EXPECT_EQ(Inner.Calls[0].Request, TFakeTrayService::TRequest::SetMenu);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(Inner.Calls[i + 1].Message, calls[i].first) << i;
        EXPECT_EQ(Inner.Calls[i + 1].Data, calls[i].second) << i;
    }

    const std::string w = "window=" + std::to_string(Window) + " id=0 ";
    std::vector<double> times;
    // Only fields whose flag is set are logged, so the icon "not logged" never appears. A picture
    // without a name shows as a hex value and its byte count, 3 for "abc". Quotes and backslashes
    // are escaped, and control characters become \x0a and the like, which keeps each call on one
    // line.
    EXPECT_EQ(
        Lines(&times),
        (std::vector<std::string>{
            "SetMenu " + w.substr(0, w.size() - 1) + " none",
            "NIM_ADD " + w +
                R"(flags=NIF_MESSAGE|NIF_ICON|NIF_TIP icon=STILL tip="say \"hi\"\\\x0a\x09now" -> ok)",
            "NIM_ADD " + w + "flags=NIF_ICON icon=STILL -> refused",
            "NIM_MODIFY " + w + "flags=NIF_ICON icon=1a47e90b/3 -> ok",
            "NIM_MODIFY " + w + "flags=NIF_TIP|0x10 tip=\"\" -> ok",
            "NIM_MODIFY " + w + "flags=NIF_ICON icon=none -> ok",
            "NIM_DELETE " + w + "flags=0 -> ok",
            "NIM_DELETE " + w + "flags=0 -> refused",
            "message=7 " + w + "flags=0 -> refused",
        }));
    // Equal times are allowed, since calls can follow each other faster than the log's clock
    // shows.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_LE(times[i - 1], times[i]);
}

TEST_F(LoggingTrayService, AppendsToAnExistingLogAndSaysWhyOneCannotBeOpened) {
    std::ofstream(Folder / "tray.log") << "0.000 earlier run\n";
    std::string error;
    {
        // The block ends the log's life before the file is read.
        const auto log = TLoggingTrayService::Open((Folder / "tray.log").string(), Inner, error);
        ASSERT_TRUE(log) << error;
        log->SetMenu(Window, 2, nullptr);
    }
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"earlier run", "SetMenu window=" + std::to_string(Window) +
                                                           " id=2 none"}));

    const auto missing = (Folder / "no-such-folder" / "tray.log").string();
    EXPECT_FALSE(TLoggingTrayService::Open(missing, Inner, error));
    // The message is the path, a colon and the system's own text.
    EXPECT_EQ(error, missing + ": No such file or directory");
}

} // namespace
