// SPDX-License-Identifier: GPL-3.0-or-later
#include "entrytsv.h"

#include <gtest/gtest.h>

// Checks the tab-separated text form of the entry list, written by FormatEntriesTsv and read by
// ParseEntriesTsv. The first line must hold the captions, and each later line one entry of five
// fields. Tabs, line breaks and backslashes inside a field are escaped, so that splitting at raw
// tabs and newlines stays unambiguous.
TEST(EntryTsv, FormatsCaptionsAndEscapesFields) {
    const std::vector<THotKeyEntry> entries = {
        {"Tab\there\r", "Execute Program", "sh -c 'a\\b'\nnext", "Ctrl+Alt+N", "Yes"},
        {"", "", "", "", "No"},
    };
    // The backslash has to be escaped as well: without that, a\b in the target could not be told
    // from an escape. Empty fields keep their tabs, so the second entry is four tabs and "No".
    EXPECT_EQ(FormatEntriesTsv(entries),
              "Description\tAction\tTarget\tHotkey\tActive\n"
              "Tab\\there\\r\tExecute Program\tsh -c 'a\\\\b'\\nnext\tCtrl+Alt+N\tYes\n"
              "\t\t\t\tNo\n");

    std::vector<THotKeyEntry> parsed;
    std::string error;
    ASSERT_TRUE(ParseEntriesTsv(FormatEntriesTsv(entries), parsed, error)) << error;
    EXPECT_EQ(parsed, entries);
}

TEST(EntryTsv, AcceptsCrLfAndNoFinalNewline) {
    std::vector<THotKeyEntry> parsed;
    std::string error;
    // The carriage return before a newline belongs to the line ending, not to the last caption. A
    // raw one inside a field is written as \r, so the two do not collide.
    ASSERT_TRUE(ParseEntriesTsv("Description\tAction\tTarget\tHotkey\tActive\r\n"
                                "R\tExit Windows\tReboot\tCtrl+Win+\tNo",
                                parsed, error))
        << error;
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], (THotKeyEntry{"R", "Exit Windows", "Reboot", "Ctrl+Win+", "No"}));
}

TEST(EntryTsv, RejectsLinesThatWouldLoseOrChangeSomething) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Input is refused where storing it would alter it. "Alt+Ctrl+N" names valid keys, but
    // modifiers are kept as flags and would come back as "Ctrl+Alt+N". Active must match exactly,
    // as "yes" would otherwise count as inactive.
    const Case cases[] = {
        {"a\tNo Such Action\t\t\tYes", "line 2: unknown action \"No Such Action\""},
        {"a\tExit Windows\tSuspend\t\tYes", "line 2: unknown Exit Windows option \"Suspend\""},
        {"a\tDisplay About Box\tx\t\tYes", "line 2: the action \"Display About Box\" takes no"},
        {"a\tQuorvane Help\t\tCtrl+Alt+Q9\tYes", "line 2: hot key \"Ctrl+Alt+Q9\""},
        {"a\tQuorvane Help\t\tAlt+Ctrl+N\tYes", "line 2: hot key \"Alt+Ctrl+N\""},
        {"a\tQuorvane Help\t\tN\tyes", "line 2: Active must be \"Yes\" or \"No\", not \"yes\""},
        {"a\tQuorvane Help\t\tN", "line 2: expected 5 fields separated by TAB, found 4"},
        {"a\tQuorvane Help\t\tN\tNo\t", "line 2: expected 5 fields separated by TAB, found 6"},
        {"a\\x\tQuorvane Help\t\tN\tNo", "line 2: a backslash must start"},
        {"trailing\\\tQuorvane Help\t\tN\tNo", "line 2: a backslash must start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<THotKeyEntry> entries = {{"kept", "", "", "", "No"}};
        std::string error;
        EXPECT_FALSE(
            ParseEntriesTsv(std::string(EntryTsvCaptions) + "\n" + c.line + "\n", entries, error));
        // The expected text is only the beginning of the message, so rfind at position 0 serves as
        // a prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // A rejected text must not add to or empty the caller's list.
        EXPECT_EQ(entries.size(), 1u);
    }
}

TEST(EntryTsv, NeedsTheCaptionLine) {
    std::vector<THotKeyEntry> entries;
    std::string error;
    EXPECT_FALSE(ParseEntriesTsv("", entries, error));
    EXPECT_EQ(error.rfind("line 1:", 0), 0u);
    // A valid entry in the first line is still an error there, not silently skipped as if it were
    // the captions.
    EXPECT_FALSE(ParseEntriesTsv("a\tQuorvane Help\t\tN\tNo\n", entries, error));
    EXPECT_EQ(error.rfind("line 1:", 0), 0u);
}
