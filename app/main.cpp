#include "atomicfilestore.h"
#include "autostart.h"
#include "commandsreport.h"
#include "definitionfile.h"
#include "entrytsv.h"
#include "program.h"
#include "programpaths.h"
#include "programtranslation.h"
#include "typecommand.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The help, and the help in the user's language when there is a translation.
constexpr const char* Usage = QT_TRANSLATE_NOOP(
    "quorvane",
    "Usage: quorvane [OPTION]\n"
    "System-wide hot keys for X11 and Wayland desktops. With no option, starts the tray\n"
    "program; when it runs already, its editor comes to the front.\n"
    "\n"
    "  --show-editor        bring the running instance's editor to the front\n"
    "  --play-keys N        have the running instance type the target of command N (as\n"
    "                       --commands numbers them) into the focused window\n"
    "  --activate N         have the running instance carry out command N as if its hot\n"
    "                       key had been pressed; these three exit 0 when it acted, 1 when\n"
    "                       it ignored the request, 2 when none runs\n"
    "\n"
    "  --list [FILE]        print the entries of a definition file as tab-separated text\n"
    "  --import TSV [FILE]  write the entries of tab-separated text (as --list prints it)\n"
    "                       into a definition file; nothing is written if a line is wrong\n"
    "  --commands [FILE]    activate a definition file without a desktop and print the\n"
    "                       commands (index, command, hot key) and the tray menu it gives\n"
    "  --type [--dry-run] KEYS\n"
    "                       type the keystroke string KEYS into the focused window and\n"
    "                       exit with its result code; --dry-run only prints the key events\n"
    "  --autostart on|off   start the tray program with the desktop session, or no longer\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "FILE defaults to the program's own definition file, quorvane.def.\n"
    "QUORVANE_BACKEND=x11|portal overrides the desktop's way (X11, or Wayland's portals).\n");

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
        std::cerr << "quorvane: " << DamagedFileWarning(fileName, result.Offset, result.Error)
                  << '\n';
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
        return Fail(QCoreApplication::translate("quorvane", "cannot save %1")
                        .arg(QString::fromStdString(saved.Error))
                        .toStdString());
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
    if (const int typed =
            option == "--type" ? RunTypeCommand(argc, argv, {args.begin() + 1, args.end()}) : -1;
        typed >= 0)
        return typed;

    // The rest answers on the terminal alone, in the user's language.
    QCoreApplication application(argc, argv);
    InstallProgramTranslation(application);
    if (option == "--help" && operands == 0) {
        std::cout << CommandLineText(Usage);
        return 0;
    }
    if (option == "--version" && operands == 0) {
        std::cout << "quorvane " QUORVANE_VERSION "\n";
        return 0;
    }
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
              << QCoreApplication::translate("quorvane", "unknown use of %1; try 'quorvane --help'")
                     .arg(QString::fromStdString(option))
                     .toStdString()
              << '\n';
    return 2;
}
