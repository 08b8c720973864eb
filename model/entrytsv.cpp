// SPDX-License-Identifier: GPL-3.0-or-later
#include "entrytsv.h"

#include "entryrecord.h"

#include <optional>

// Converts entries to tab-separated text and back. FormatEntriesTsv escapes each field, so raw
// TABs and newlines occur only as separators; this lets ParseEntriesTsv cut lines and then fields
// before it unescapes them. CheckEntry then builds the record that saving would store and rejects
// names and texts it could not hold. Parsed entries gather in a local list that replaces the
// caller's only after the last line passes.
void AppendTsvField(std::string& out, std::string_view field) {
    for (const char c : field) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
}

namespace {

// A single pass, so an escaped backslash followed by "t" gives a backslash and a "t", not a TAB.
// Nothing is returned for an unknown escape or a lone backslash at the end.
std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // Without a further TAB the count wraps to a huge number and substr cuts it to the rest of
        // the line. Empty fields are kept, so n TABs give n + 1 fields and an empty line gives
        // one.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Empty when the line is a valid entry, else what is wrong with it.
std::string CheckEntry(const THotKeyEntry& entry) {
    const TEntryRecord record = RecordOf(entry);
    const TTargetKind target = TargetKindOf(record.ActionCode);
    // An empty action is allowed, because FillEntry produces one for a code without a name.
    if (!entry.Action.empty() && record.ActionCode < 0)
        return "unknown action " + Quoted(entry.Action);
    if (target == TTargetKind::ExitOption && !entry.Target.empty() && record.ExitOption < 0)
        return "unknown Exit Windows option " + Quoted(entry.Target);
    if (target == TTargetKind::None && !entry.Target.empty())
        return "the action " + Quoted(entry.Action) + " takes no target, but " +
               Quoted(entry.Target) + " is given";
    // Modifier words are found anywhere in the text, so only rebuilding it shows a wrong order:
    // "Alt+Ctrl+N" comes back as "Ctrl+Alt+N" and is refused. An empty hot key rebuilds as empty
    // and passes.
    if (HotKeyTextOf(record) != entry.Hotkey)
        return "hot key " + Quoted(entry.Hotkey) +
               " is not modifiers in the order Ctrl, Alt, Shift, Win and a key name of the table";
    // IsActiveText takes everything but "Yes" as inactive, so "yes" would be stored as "No"
    // without this check.
    if (entry.Active != ActiveYes && entry.Active != ActiveNo)
        return "Active must be \"Yes\" or \"No\", not " + Quoted(entry.Active);
    return {};
}

} // namespace

std::string FormatEntriesTsv(const std::vector<THotKeyEntry>& entries) {
    std::string out(EntryTsvCaptions);
    out += '\n';
    for (const auto& entry : entries) {
        for (const auto* field :
             {&entry.Description, &entry.Action, &entry.Target, &entry.Hotkey, &entry.Active}) {
            // Compares addresses, not contents, so an empty field still gets its TAB.
            if (field != &entry.Description)
                out += '\t';
            AppendTsvField(out, *field);
        }
        out += '\n';
    }
    return out;
}

bool ParseEntriesTsv(std::string_view text, std::vector<THotKeyEntry>& entries,
                     std::string& error) {
    std::vector<THotKeyEntry> parsed;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a newline counts too; start then passes the end and stops the loop.
        // After a final newline no extra empty line is seen.
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A carriage return within a written field is escaped, so a raw one here belongs to a CRLF
        // line ending.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto where = "line " + std::to_string(lineNumber) + ": ";
        if (lineNumber == 1) {
            if (line != EntryTsvCaptions) {
                error = where + "the first line must be the captions Description, Action, "
                                "Target, Hotkey and Active, separated by TAB";
                return false;
            }
            continue;
        }
        const auto fields = SplitFields(line);
        if (fields.size() != 5) {
            error = where + "expected 5 fields separated by TAB, found " +
                    std::to_string(fields.size());
            return false;
        }
        std::optional<std::string> values[5];
        for (std::size_t i = 0; i < 5; ++i) {
            values[i] = Unescape(fields[i]);
            if (!values[i]) {
                error = where + "a backslash must start \\t, \\n, \\r or \\\\ in field " +
                        std::to_string(i + 1);
                return false;
            }
        }
        // The values follow the member order of THotKeyEntry, which is also the caption order.
        THotKeyEntry entry{*values[0], *values[1], *values[2], *values[3], *values[4]};
        if (const auto problem = CheckEntry(entry); !problem.empty()) {
            error = where + problem;
            return false;
        }
        parsed.push_back(std::move(entry));
    }
    // Only an empty text gets here with no lines; a lone newline already fails the captions check.
    if (lineNumber == 0) {
        error = "line 1: the captions line is missing";
        return false;
    }
    // Captions alone are valid and leave the caller with an empty list.
    entries = std::move(parsed);
    return true;
}
