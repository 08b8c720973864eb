#include "atomicfilestore.h"
#include "autostart.h"
#include "commandsreport.h"
#include "definitionfile.h"
#include "entrytsv.h"
#include "program.h"
#include "programpaths.h"
#include "typecommand.h"

#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage = R"(Usage: quorvane [OPTION]
System-wide hot keys for X11 and Wayland desktops. With no option, starts the tray
program; when it runs already, its editor comes to the front.

  --show-editor        bring the running instance's editor to the front
  --play-keys N        have the running instance type the target of command N (as
                       --commands numbers them) into the focused window
  --activate N         have the running instance carry out command N as if its hot
                       key had been pressed; these three exit 0 when it acted, 1 when
                       it ignored the request, 2 when none runs

  --list [FILE]        print the entries of a definition file as tab-separated text
  --import TSV [FILE]  write the entries of tab-separated text (as --list prints it)
                       into a definition file; nothing is written if a line is wrong
  --commands [FILE]    activate a definition file without a desktop and print the
                       commands (index, command, hot key) and the tray menu it gives
  --type [--dry-run] KEYS
                       type the keystroke string KEYS into the focused window and
                       exit with its result code; --dry-run only prints the key events
  --autostart on|off   start the tray program with the desktop session, or no longer
  --help               show this help and exit
  --version            show the version and exit

FILE defaults to the program's own definition file, quorvane.def.
QUORVANE_BACKEND=x11|portal overrides the desktop's way (X11, or Wayland's portals).
)";

int Fail(const std::string& message) {
    std::cerr << "quorvane: " << message << '\n';
    return 1;
}

// Empty when the user has no home folder.
std::string DefaultDefinitionFile() {
    const std::string base = ProgramBasePath();
    return base.empty() ? base : DefinitionFileName(base);
}

int ListEntries(const std::string& fileName) {
    std::vector<THotKeyEntry> entries;
    TAtomicFileStore store;
    const auto result = LoadDefinitionFile(fileName, entries, store);
    if (result.Status == TLoadStatus::NotOpened)
        return Fail(fileName + ": " + result.Error);
    std::cout << FormatEntriesTsv(entries) << std::flush;
    if (result.Status == TLoadStatus::Damaged)
        std::cerr << "quorvane: warning: " << fileName << " is damaged: reading stopped at byte "
                  << result.Offset << " (" << result.Error << ")\n";
    return 0;
}

int ImportEntries(const std::string& tsvName, const std::string& fileName) {
    TAtomicFileStore store;
    // The text of the largest definition file that can be read back, with room to spare.
    const auto text = store.Read(tsvName, 4 * MaxDefinitionFileSize);
    if (text.Status != TReadStatus::Read)
        return Fail(tsvName + ": " + text.Error);
    std::string error;
    std::vector<THotKeyEntry> entries;
    if (!ParseEntriesTsv(text.Bytes, entries, error))
        return Fail(tsvName + ": " + error);
    if (const auto saved = SaveDefinitionFile(fileName, entries, store); !saved.Ok)
        return Fail("cannot save " + saved.Error);
    return 0;
}

void IgnoreBrokenPipe(int) {}

// A reader of stderr that has gone must not end the program at its next warning: the write
// fails with EPIPE instead. A handler rather than SIG_IGN, so the programs it starts get the
// default again at exec, as they expect.
void SurviveBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = &IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    SurviveBrokenPipes();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto option = args.empty() ? std::string() : args[0];
    const auto operands = args.size() > 1 ? args.size() - 1 : 0;

    if (option.empty())
        return RunProgram(argc, argv);
    if (const int sent = RunInstanceCommand(argc, argv, args); sent >= 0)
        return sent;
    if (option == "--help" && operands == 0) {
        std::cout << Usage;
        return 0;
    }
    if (option == "--version" && operands == 0) {
        std::cout << "quorvane " QUORVANE_VERSION "\n";
        return 0;
    }
    if (const int typed =
            option == "--type" ? RunTypeCommand(argc, argv, {args.begin() + 1, args.end()}) : -1;
        typed >= 0)
        return typed;
    if (option == "--autostart")
        return RunAutostartCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    const std::size_t fileOperand = option == "--import" ? 2 : 1;
    if (((option == "--list" || option == "--commands") && operands <= 1) ||
        (option == "--import" && (operands == 1 || operands == 2))) {
        const std::string file =
            operands == fileOperand ? args[fileOperand] : DefaultDefinitionFile();
        if (file.empty())
            return Fail(std::string(NoHomeFolderMessage));
        if (option == "--list")
            return ListEntries(file);
        if (option == "--import")
            return ImportEntries(args[1], file);
        return ReportCommands(file, std::cout, std::cerr);
    }

    std::cerr << "quorvane: "
              << (option.empty() ? std::string("no option given") : "unknown use of " + option)
              << "; try 'quorvane --help'\n";
    return 2;
}
