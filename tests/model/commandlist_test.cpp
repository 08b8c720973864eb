// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandlist.h"

#include <gtest/gtest.h>

namespace {

// Checks how a stored command string is split into an action code and a parameter, and joined
// again. The split goes by position: the first character is the code, the second is skipped
// whatever it is, and the rest is the parameter.
TEST(CommandText, SplitsTheCodeFromTheFirstCharacterAndTheParamFromTheThird) {
    struct TCase {
        std::string_view command;
        int code;
        std::string_view param;
    };
    // A first character that is no digit, or none at all, gives -1. In "0==x" just the second
    // character is dropped, so a parameter may itself begin with '='.
    const TCase cases[] = {
        {"0=notepad", 0, "notepad"},
        {"4=", 4, ""},
        {"2=7", 2, "7"},
        {"0==x", 0, "=x"},
        {"12=a", 1, "=a"}, // only a damaged file gives two digits
        {"x=a", -1, "a"},
        {"7", 7, ""},
        {"", -1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command);
        const auto parts = SplitCommand(c.command);
        EXPECT_EQ(parts.ActionCode, c.code);
        EXPECT_EQ(parts.Param, c.param);
    }
}

TEST(CommandText, WhatIsFormattedSplitsBack) {
    EXPECT_EQ(FormatCommand(0, "xterm -e top"), "0=xterm -e top");
    EXPECT_EQ(FormatCommand(6, ""), "6=");
    const std::string command = FormatCommand(1, "http://example.org/");
    const auto parts = SplitCommand(command);
    EXPECT_EQ(parts.ActionCode, 1);
    EXPECT_EQ(parts.Param, "http://example.org/");
}

} // namespace
