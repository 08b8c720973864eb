// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <gtest/gtest.h>

namespace {

using TWords = std::vector<std::string>;

// Feeds command lines to SplitCommandLine and compares the words. An empty list means a line
// without words, while nullopt means a quote that was never closed.
struct TSplitCase {
    const char* Line;
    std::optional<TWords> Expected;
};

TEST(SplitCommandLineTest, SplitsAsAShellWithoutExpanding) {
    const std::vector<TSplitCase> cases = {
        {"", TWords{}},
        {"  \t ", TWords{}},
        {"xterm", TWords{"xterm"}},
        {"  xterm   -e\ttop  ", TWords{"xterm", "-e", "top"}},
        {"a\nb", TWords{"a", "b"}},
        {"say 'two words' \"and three here\"", TWords{"say", "two words", "and three here"}},
        {"pre'fix'\"ed\"", TWords{"prefixed"}},
        {"'' \"\" x", TWords{"", "", "x"}},
        {"a\\ b \\'c\\\" \\\\d", TWords{"a b", "'c\"", "\\d"}},
        {"'single \\ keeps \"all\"'", TWords{"single \\ keeps \"all\""}},
        {"\"\\$ \\` \\\" \\\\ \\n \\a\"", TWords{"$ ` \" \\ \\n \\a"}},
        {"a\\\nb \"c\\\nd\"", TWords{"ab", "cd"}},
        {"trailing\\", TWords{"trailing\\"}},
        {"echo $HOME ~ *.txt $(rm -rf x) `id` a;b|c>d &",
         TWords{"echo", "$HOME", "~", "*.txt", "$(rm", "-rf", "x)", "`id`", "a;b|c>d", "&"}},
        {"caf\xC3\xA9 'na\xC3\xAFve'", TWords{"caf\xC3\xA9", "na\xC3\xAFve"}},
        {"'unclosed", std::nullopt},
        {"\"unclosed", std::nullopt},
        {"ok \"unclosed \\\"", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Line);
        EXPECT_EQ(SplitCommandLine(test.Line), test.Expected);
    }
}

} // namespace
