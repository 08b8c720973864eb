// SPDX-License-Identifier: GPL-3.0-or-later
#include "autostart.h"

#include "atomicfilestore.h"
#include "programpaths.h"
#include "programtranslation.h"

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string_view>
#include <sysexits.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Switches starting with the desktop session on or off by writing or deleting one desktop entry in
// the autostart folder of the user's config folder. For "on", the program's own path is shortened
// to its bare name if a PATH search leads back to the same file, then escaped for the Exec key,
// placed in a fixed entry text and handed to the atomic file store. For "off", the entry is
// deleted. Messages go to the streams passed in, and the result is meant as the process's exit
// status.
constexpr std::string_view EntryName = "org.quorvane.Quorvane.desktop";
constexpr std::string_view Reserved = " \t\"'\\><~|&;$*?#()`";

// exec goes in as it is, so it must already have been through DesktopExecArgument; a raw line
// break in it would begin a new key.
std::string Entry(const std::string& exec) {
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quorvane\n"
             "Comment=System-wide hot keys, from the notification area\n"
             "Exec="
          << exec
          << "\n"
             "Icon=org.quorvane.Quorvane\n"
             "Terminal=false\n";
    return entry.str();
}

// Takes the first folder in order that holds an executable regular file of this name. An empty
// path means that there was none; a folder that cannot be examined counts as no match instead of
// throwing.
fs::path FirstOnPath(const std::string& searchPath, const std::string& name) {
    std::istringstream folders(searchPath);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty or relative entry depends on the folder the session starts in.
        if (folder.empty() || folder.front() != '/')
            continue;
        const fs::path candidate = fs::path(folder) / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

// Escapes in two passes, because a reader undoes the string value's escapes first and the quoting
// second. For example /opt/a $b becomes "/opt/a \$b" after the first pass and "/opt/a \\$b" after
// the second. An empty argument becomes a pair of quotes, so it still counts as an argument.
std::optional<std::string> DesktopExecArgument(const std::string& argument) {
    std::string quoted;
    const bool quote = argument.empty() || argument.find_first_of(Reserved) != std::string::npos;
    for (const char c : argument) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt; // a string value cannot hold control characters
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%'; // a literal percent sign, not a field code
    }
    if (quote)
        quoted = '"' + quoted + '"';
    // The string value's own escapes apply before the quoting rules.
    std::string value;
    for (const char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::optional<std::string> AutostartExec(const fs::path& program, const std::string& searchPath) {
    const std::string name = program.filename().string();
    std::error_code error;
    // equivalent compares the files themselves, so a symbolic link on the path that leads to
    // program is a match. When a different file of that name comes first, or the comparison fails,
    // the absolute path is used.
    if (const auto found = FirstOnPath(searchPath, name);
        !found.empty() && fs::equivalent(found, program, error))
        return DesktopExecArgument(name);
    return DesktopExecArgument(fs::absolute(program, error).string());
}

int RunAutostartCommand(const std::vector<std::string>& operands, std::ostream& out,
                        std::ostream& err) {
    if (operands.size() != 1 || (operands[0] != "on" && operands[0] != "off")) {
        err << "quorvane: "
            << CommandLineText(QT_TRANSLATE_NOOP(
                   "quorvane", "--autostart takes on or off; try 'quorvane --help'"))
            << '\n';
        return EX_USAGE;
    }
    const fs::path configHome = UserConfigHome();
    if (configHome.empty()) {
        err << "quorvane: " << NoHomeFolderMessage << '\n';
        return 1;
    }
    const fs::path folder = configHome / "autostart";
    const fs::path entry = folder / EntryName;
    std::error_code error;
    if (operands[0] == "off") {
        // Removing an entry that does not exist sets no error, so "off" can be repeated and still
        // returns 0.
        fs::remove(entry, error);
        if (error) {
            err << "quorvane: "
                << CommandLineText(QT_TRANSLATE_NOOP("quorvane", "cannot remove %1: %2"),
                                   {QString::fromStdString(entry.string()),
                                    QString::fromStdString(error.message())})
                << '\n';
            return 1;
        }
        out << CommandLineText(
                   QT_TRANSLATE_NOOP("quorvane", "Quorvane no longer starts with the session."))
            << '\n';
        return 0;
    }

    const fs::path program = ExecutablePath();
    // getenv returns null when PATH is unset; the empty string used instead makes the search find
    // nothing, which leads to the absolute path.
    const char* searchPath = std::getenv("PATH");
    const auto exec =
        program.empty() ? std::nullopt : AutostartExec(program, searchPath ? searchPath : "");
    if (!exec) {
        err << "quorvane: "
            << CommandLineText(QT_TRANSLATE_NOOP(
                   "quorvane", "the program's path cannot be written in an autostart entry"))
            << '\n';
        return 1;
    }
    fs::create_directories(folder, error);
    TAtomicFileStore store;
    if (const auto saved = store.Replace(entry.string(), Entry(*exec)); !saved.Ok) {
        err << "quorvane: "
            << CommandLineText(
                   QT_TRANSLATE_NOOP("quorvane", "cannot write %1: %2"),
                   {QString::fromStdString(entry.string()), QString::fromStdString(saved.Error)})
            << '\n';
        return 1;
    }
    out << CommandLineText(QT_TRANSLATE_NOOP("quorvane", "Quorvane starts with the session: %1"),
                           {QString::fromStdString(entry.string())})
        << '\n';
    return 0;
}
