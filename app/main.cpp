// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfilestore.h"
#include "autostart.h"
#include "commandsreport.h"
#include "decimaltext.h"
#include "definitionfile.h"
#include "entrytsv.h"
#include "program.h"
#include "programpaths.h"
#include "programtranslation.h"
#include "typecommand.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <sysexits.h>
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
    "FILE defaults to the program's own definition file, quorvane.def. A word that begins\n"
    "with \"--\" is an option; after \"--\" it is taken as FILE, TSV or KEYS\n"
    "('--type -- --verbose' types --verbose). A missing, extra or bad operand exits with\n"
    "status 64 and changes nothing.\n"
    "QUORVANE_BACKEND=x11|portal overrides the desktop's way (X11, or Wayland's portals).\n");

// Prints the message and returns 1, so that a caller can report a failure and leave in one return
// statement.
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
    // Only NotOpened ends the command with status 1. For a missing or damaged file the entries
    // that the load left in the list are still printed and the status is 0.
    const auto result = LoadDefinitionFile(fileName, entries, store);
    if (result.Status == TLoadStatus::NotOpened)
        return Fail(fileName + ": " + result.Error);
    // Flushed so that the entries appear ahead of the warning below when both streams share a
    // terminal.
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
    // The whole text is parsed before anything is saved, so one wrong line leaves the definition
    // file as it was.
    if (!ParseEntriesTsv(text.Bytes, entries, error))
        return Fail(tsvName + ": " + error);
    if (const auto saved = SaveDefinitionFile(fileName, entries, store); !saved.Ok)
        return Fail(CommandLineText(QT_TRANSLATE_NOOP("quorvane", "cannot save %1"),
                                    {QString::fromStdString(saved.Error)}));
    return 0;
}

// Empty on purpose: it is enough that the signal is caught, since its default action would end the
// process.
void IgnoreBrokenPipe(int) {}

// A reader of stderr that has gone must not end the program at its next warning: the write
// fails with EPIPE instead. A handler rather than SIG_IGN, so the programs it starts get the
// default again at exec, as they expect.
void SurviveBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = &IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts carry on, where they can, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

// How many operands an option takes, and what they are called in messages.
struct TOptionForm {
    std::string_view Name;
    std::size_t Least;
    std::size_t Most;
    // Used for the synopsis in messages only; the number of operands is checked against Least and
    // Most, so the three have to be kept in step.
    std::string_view Operands;
    bool DryRun = false; // takes --dry-run before its operands
};

// An option added here also needs its own branch in main. Without one it would pass the operand
// check and end up at the last line of main, which runs the --commands report.
constexpr TOptionForm OptionForms[] = {
    {"--help", 0, 0, ""},
    {"--version", 0, 0, ""},
    {"--show-editor", 0, 0, ""},
    {"--play-keys", 1, 1, "N"},
    {"--activate", 1, 1, "N"},
    {"--list", 0, 1, "[FILE]"},
    {"--import", 1, 2, "TSV [FILE]"},
    {"--commands", 0, 1, "[FILE]"},
    {"--type", 1, 1, "KEYS", true},
    {"--autostart", 1, 1, "on|off"},
};

// Compares whole names, so abbreviations are not accepted. The result points into the static table
// and stays valid; null means that the option is unknown.
const TOptionForm* FindOption(std::string_view name) {
    for (const TOptionForm& form : OptionForms)
        if (form.Name == name)
            return &form;
    return nullptr;
}

// problem must already be in the user's language, because only the hint around it is translated
// here. The status is EX_USAGE, the 64 that the help text promises.
int UsageError(const std::string& problem) {
    std::cerr << "quorvane: "
              << CommandLineText(QT_TRANSLATE_NOOP("quorvane", "%1; try 'quorvane --help'"),
                                 {QString::fromStdString(problem)})
              << '\n';
    return EX_USAGE;
}

// The words after the option, checked against its form; the problem when they do not fit. A
// word that begins with "--" is always an option, never a file or keys to type, unless it
// comes after a "--" of its own.
std::optional<std::string> ReadOperands(const TOptionForm& form,
                                        const std::vector<std::string>& words, bool& dryRun,
                                        std::vector<std::string>& operands) {
    // Gives "--type [--dry-run] KEYS" for --type and plain "--help" for --help, where the empty
    // operand text also drops the space.
    const std::string synopsis = std::string(form.Name) + (form.DryRun ? " [--dry-run]" : "") +
                                 (form.Operands.empty() ? "" : " ") + std::string(form.Operands);
    auto word = words.begin();
    // Recognized only as the first word after the option. In "--type KEYS --dry-run" it reaches
    // the loop below and is refused as an option in the wrong place, and in "--type -- --dry-run"
    // it is the text to type.
    if (form.DryRun && word != words.end() && *word == "--dry-run") {
        dryRun = true;
        ++word;
    }
    bool optionsEnded = false;
    for (; word != words.end(); ++word) {
        // Only the first "--" is swallowed; after it every word is an operand, so "--type -- --"
        // types two hyphens. An option without operands skips the next test, so "--help --list" is
        // reported further down as an unexpected operand.
        if (!optionsEnded && *word == "--")
            optionsEnded = true;
        else if (!optionsEnded && form.Most > 0 && word->starts_with("--"))
            return CommandLineText(
                QT_TRANSLATE_NOOP("quorvane", "'%1' is an option, not an operand of %2; "
                                              "put '--' before it to mean it as one"),
                {QString::fromStdString(*word), QString::fromStdString(synopsis)});
        else
            operands.push_back(*word);
    }
    if (operands.size() < form.Least)
        return CommandLineText(QT_TRANSLATE_NOOP("quorvane", "missing operand: %1"),
                               {QString::fromStdString(synopsis)});
    // operands[form.Most] is the first word too many: for "--list a b" Most is 1, and the message
    // names b.
    if (operands.size() > form.Most)
        return CommandLineText(
            QT_TRANSLATE_NOOP("quorvane", "unexpected operand '%1': %2"),
            {QString::fromStdString(operands[form.Most]), QString::fromStdString(synopsis)});
    return std::nullopt;
}

} // namespace

// Without arguments this becomes the tray program. Otherwise the first word has to be an option
// from the table and the rest has to fit its form before any option is carried out, which is why a
// bad command line changes nothing. The branches below can therefore index the operands that their
// form requires without checking again.
int main(int argc, char* argv[]) {
    SurviveBrokenPipes();
    // Copied into strings before any Qt application object exists, since Qt may remove arguments
    // it recognizes from argv.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return RunProgram(argc, argv);

    // Usage errors, the help and the file options answer on the terminal in the user's
    // language; the instance and typing commands make applications of their own.
    std::optional<QCoreApplication> terminal(std::in_place, argc, argv);
    InstallProgramTranslation(*terminal);
    const std::string& option = args[0];
    const QString name = QString::fromStdString(option);
    const TOptionForm* form = FindOption(option);
    if (!form)
        return UsageError(
            option.starts_with("-")
                ? CommandLineText(QT_TRANSLATE_NOOP("quorvane", "unknown option '%1'"), {name})
                : CommandLineText(QT_TRANSLATE_NOOP("quorvane", "'%1' is not an option"), {name}));
    bool dryRun = false;
    std::vector<std::string> operands;
    if (const auto problem = ReadOperands(*form, {args.begin() + 1, args.end()}, dryRun, operands))
        return UsageError(*problem);

    if (option == "--help") {
        std::cout << CommandLineText(Usage);
        return 0;
    }
    if (option == "--version") {
        std::cout << "quorvane " QUORVANE_VERSION "\n";
        return 0;
    }
    if (option == "--show-editor") {
        terminal.reset();
        return RunInstanceCommand(argc, argv, {});
    }
    if (option == "--play-keys" || option == "--activate") {
        // Checked while the terminal application still exists, so that the error comes out in the
        // user's language. operands[0] is there because the form asks for exactly one operand.
        const auto index = ParseDecimal(operands[0]);
        if (!index)
            return UsageError(
                CommandLineText(QT_TRANSLATE_NOOP("quorvane", "%1: '%2' is not a command number"),
                                {name, QString::fromStdString(operands[0])}));
        // Has to come before the call, which builds a QCoreApplication of its own.
        terminal.reset();
        return RunInstanceCommand(argc, argv,
                                  {option == "--play-keys" ? TInstanceRequest::TKind::PlayKeys
                                                           : TInstanceRequest::TKind::Activate,
                                   *index});
    }
    if (option == "--type") {
        // As with the instance commands, the application object must be gone before the command
        // makes another.
        terminal.reset();
        return RunTypeCommand(argc, argv, dryRun, operands[0]);
    }
    // Handled ahead of the file options, because its operand is on or off and must not be taken
    // for a file name.
    if (option == "--autostart")
        return RunAutostartCommand(operands, std::cout, std::cerr);
    // Falls back to the default file when the operand was left out. "--import a.tsv" has one
    // operand and asks for index 1, so it gets the default; "--import a.tsv b.def" gets b.def.
    const auto fileOperand = [&operands](std::size_t at) {
        return operands.size() > at ? operands[at] : DefaultDefinitionFile();
    };
    const std::string file = fileOperand(option == "--import" ? 1 : 0);
    if (file.empty())
        return Fail(std::string(NoHomeFolderMessage));
    if (option == "--list")
        return ListEntries(file);
    if (option == "--import")
        return ImportEntries(operands[0], file);
    // Only --commands is left here, as each of the other options in the table has returned above.
    return ReportCommands(file, std::cout, std::cerr);
}
