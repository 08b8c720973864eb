// SPDX-License-Identifier: GPL-3.0-or-later
#include "iniprofilefile.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

// Reads and writes key=value settings in sectioned text: free functions hold the text rules, and
// TIniProfileFile adds the disk and a cache of one file. Reads and writes both get the text from
// ReadText, which reuses the cached copy while the file's stamp matches. A read then tries the
// values already found before it searches the text. A write builds the whole new text, drops the
// cache and replaces the file through the store. The parsing helpers return views into the text
// they are given, so that text must outlive them.
constexpr std::string_view Blanks = " \t";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Only ASCII letters are folded, whatever the locale; the bytes of other UTF-8 characters must
// match exactly.
bool SameText(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

struct TLine {
    std::string_view Content; // without its line ending
    std::string_view Ending;  // "\r\n", "\n" or empty for a last line without one
};

// Content and endings joined in order give the text back byte for byte, which WriteProfileString
// relies on to keep other lines unchanged. "a\r\nb" gives "a" with "\r\n", then "b" with an empty
// ending.
std::vector<TLine> SplitLines(std::string_view text) {
    std::vector<TLine> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto content = text.substr(0, end);
        std::string_view ending;
        if (end != std::string_view::npos) {
            ending = text.substr(end, 1);
            if (content.ends_with('\r')) {
                content.remove_suffix(1);
                // The content ended in a carriage return, so end is at least 1 here.
                ending = text.substr(end - 1, 2);
            }
        }
        lines.push_back({content, ending});
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// "[ Main ] x" gives "Main". Without a closing bracket the rest of the line is the name, and "[]"
// gives an empty name rather than nullopt.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (!line.starts_with('['))
        return std::nullopt;
    line.remove_prefix(1);
    return Trim(line.substr(0, line.find(']')));
}

struct TPair {
    std::string_view Key;
    std::string_view Value;
};

// Splits at the first equals sign, so "a = b=c" gives "a" and "b=c". Comment lines get no special
// treatment: ";a=1" has the key ";a", which does not match "a".
std::optional<TPair> KeyValue(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return TPair{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// Takes off one pair of matching quotes at most. The size check keeps a lone quote from counting
// as both ends.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// At most size - 1 bytes, never ending inside a UTF-8 sequence.
std::string CutToBuffer(std::string_view value, std::size_t size) {
    // Without this, size - 1 would wrap around to a huge length.
    if (size == 0)
        return {};
    if (value.size() < size)
        return std::string(value);
    auto length = size - 1;
    // value[length] is the first byte left out; while it is a continuation byte, the cut falls
    // inside a character. For "aé" (3 bytes) and size 3, length goes from 2 to 1 and the result is
    // "a".
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
        --length;
    return std::string(value.substr(0, length));
}

// Left in place, the mark would hide a section header on the first line.
std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

} // namespace

namespace {

// The first match wins, and a section that appears again later is searched too. "key=" yields an
// empty string, not nullopt, so the default does not replace it.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    bool inSection = false;
    for (const auto& line : SplitLines(WithoutByteOrderMark(text))) {
        if (const auto name = SectionName(line.Content)) {
            inSection = SameText(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto pair = KeyValue(line.Content); pair && SameText(pair->Key, key))
            return std::string(Unquote(pair->Value));
    }
    return std::nullopt;
}

} // namespace

std::string ReadProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t size) {
    const auto value = FindProfileValue(text, section, key);
    return CutToBuffer(value ? std::string_view(*value) : defaultValue, size);
}

std::string WriteProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value) {
    const auto lines = SplitLines(text);
    // The first line decides the ending for added lines; empty text gets "\n".
    const std::string_view newline =
        !lines.empty() && lines.front().Ending == "\r\n" ? "\r\n" : "\n";

    // Where the section is, where its last non-blank line is, and the key's line in it.
    std::optional<std::size_t> sectionLine, lastLine, keyLine;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto name = SectionName(lines[index].Content);
        if (sectionLine) {
            if (name)
                break;
            if (!Trim(lines[index].Content).empty())
                lastLine = index;
            if (const auto pair = KeyValue(lines[index].Content);
                pair && SameText(pair->Key, key)) {
                keyLine = index;
                break;
            }
        } else if (name && SameText(*name, section)) {
            // The header counts as the last line at first, so a key added to an empty section goes
            // right below it.
            sectionLine = lastLine = index;
        }
    }

    std::string result;
    auto append = [&](const TLine& line) {
        result.append(line.Content);
        result.append(line.Ending);
    };
    // Replaces the whole line, so blanks around the equals sign and quotes around the old value
    // are not kept.
    auto appendPair = [&](std::string_view name) {
        result.append(name);
        result.append("=");
        result.append(value);
        result.append(newline);
    };
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // An empty keyLine equals no index, so without a match every line is copied.
        if (index == keyLine) {
            // The key keeps its spelling, as it does on Windows.
            appendPair(KeyValue(lines[index].Content)->Key);
            continue;
        }
        append(lines[index]);
        // A new key goes above the blank lines that end the section: adding y=2 to A in
        // "[A]\nx=1\n\n[B]\n" gives "[A]\nx=1\ny=2\n\n[B]\n".
        if (index == lastLine && !keyLine) {
            if (lines[index].Ending.empty())
                result.append(newline);
            appendPair(key);
        }
    }
    // A blank line sets the new section apart: "a=1" becomes "a=1\n\n[S]\nk=v\n". Empty text
    // starts directly with the header.
    if (!sectionLine) {
        if (!result.empty() && !result.ends_with('\n'))
            result.append(newline);
        if (!result.empty())
            result.append(newline);
        result.append("[");
        result.append(section);
        result.append("]");
        result.append(newline);
        appendPair(key);
    }
    return result;
}

TIniProfileFile::TIniProfileFile(TFileStore& store) : FStore(store) {}

// The pointer may lead into FCached, so it holds only until the cache is next reset. For a missing
// file FCached is left empty.
const std::string* TIniProfileFile::ReadText(const std::string& fileName) {
    static const std::string Missing;
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0) {
        FCached.reset();
        return errno == ENOENT ? &Missing : nullptr;
    }
    const TFileStamp stamp{status.st_dev,         status.st_ino,          status.st_size,
                           status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
                           status.st_ctim.tv_nsec};
    if (FCached && FCached->FileName == fileName && FCached->Stamp == stamp)
        return &FCached->Text;
    FCached.reset();
    auto contents = FStore.Read(fileName, MaxProfileFileSize);
    if (contents.Status == TReadStatus::Missing)
        return &Missing;
    if (contents.Status != TReadStatus::Read)
        return nullptr;
    // A file changed while it was read has another stamp by now, so it is read again next time.
    FCached = TCachedFile{fileName, stamp, std::move(contents.Bytes), {}};
    return &FCached->Text;
}

std::string TIniProfileFile::GetPrivateProfileString(std::string_view section, std::string_view key,
                                                     std::string_view defaultValue,
                                                     std::size_t size,
                                                     const std::string& fileName) {
    const std::string* text = ReadText(fileName);
    // A missing file has text but no cache entry, and FCached is dereferenced below.
    if (!text || !FCached)
        return CutToBuffer(defaultValue, size);
    // The same file asked for the same key: the answer of the last search.
    std::string lookup = std::string(section) + '\n' + std::string(key);
    // Folds case as SameText does, so spellings that compare equal share one entry.
    std::ranges::transform(lookup, lookup.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    auto found = FCached->Values.find(lookup);
    if (found == FCached->Values.end())
        found = FCached->Values.emplace(lookup, FindProfileValue(*text, section, key)).first;
    // The default and the size can differ between calls, so they are applied here and not stored.
    return CutToBuffer(found->second ? std::string_view(*found->second) : defaultValue, size);
}

TOutcome TIniProfileFile::WritePrivateProfileString(std::string_view section, std::string_view key,
                                                    std::string_view value,
                                                    const std::string& fileName) {
    // A line break would end the value early and turn its rest into lines of their own.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return {false, "a profile value cannot hold a line break"};
    // Rewriting a file that could not be read would lose its other lines.
    const std::string* text = ReadText(fileName);
    if (!text)
        return {false, fileName + ": cannot be read"};
    const std::string rewritten = WriteProfileString(*text, section, key, value);
    // Must come after the new text is built, since text may point into the cache. The next request
    // then reads the disk again, whether or not the replacement succeeds.
    FCached.reset();
    return FStore.Replace(fileName, rewritten);
}
