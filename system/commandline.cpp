// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

namespace {

// Splits a command line in one pass, adding characters to the current word until a blank outside
// quotes ends it. Quotes that touch other text extend the same word, so a"b c"d gives the single
// word "ab cd".
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Inside double quotes a backslash escapes only these; before anything else it is itself.
bool EscapableInDoubleQuotes(char c) {
    return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

} // namespace

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a quoted empty text is a word too
    const auto size = line.size();
    for (std::size_t index = 0; index < size; ++index) {
        const char c = line[index];
        if (IsBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is emptied before the next word
            // starts.
            word.clear();
            inWord = false;
        } else if (c == '\\') {
            // A backslash at the very end has nothing to escape and stays in the word.
            if (index + 1 == size) {
                word += c;
                inWord = true;
            } else if (line[index + 1] == '\n') {
                ++index; // a line continuation
            } else {
                word += line[++index];
                inWord = true;
            }
        } else if (c == '\'') {
            const auto end = line.find('\'', index + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word.append(line.substr(index + 1, end - index - 1));
            // Left on the closing quote; the loop's own increment steps past it.
            index = end;
            inWord = true;
        } else if (c == '"') {
            inWord = true;
            for (++index;; ++index) {
                if (index == size)
                    return std::nullopt;
                const char quoted = line[index];
                if (quoted == '"')
                    break;
                // Within double quotes \$ gives "$", but \a keeps both characters. An escaped
                // newline disappears.
                if (quoted == '\\' && index + 1 < size &&
                    EscapableInDoubleQuotes(line[index + 1])) {
                    if (line[++index] != '\n')
                        word += line[index];
                } else {
                    word += quoted;
                }
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}
