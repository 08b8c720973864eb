// SPDX-License-Identifier: GPL-3.0-or-later
#include "trayprogram.h"

#include "definitionfile.h"
#include "desktopnotifications.h"
#include "frmabout.h"
#include "frmhotkeyedit.h"
#include "logcategory.h"
#include "programresources.h"
#include "trayiconsettings.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>

// Ties the resident program together. The constructor activates the hot keys and definitions,
// shows the tray icon and starts watching the files; from then on events drive everything. Hot
// keys and submenu items run commands through FExecution, file changes lead to a reload, and
// window messages show the editor or play keys. The editor and the program's own about box are
// made on first use, so code that must not create the editor tests FEditor. Ending announces the
// end, sent from here or passed on from the editor.
QUORVANE_LOGGING_CATEGORY(lcProgram, "quorvane.shell")

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// An empty makeEditor selects the standard TfrmHotkeyEdit. The maker is only stored here; Editor()
// calls it when a window is first needed.
TTrayProgram::TTrayProgram(TTrayProgramServices services, TEditorMaker makeEditor)
    : FDefinitionFile(DefinitionFileName(services.ProgramBase)),
      FHelpFile(HelpFilePath(QString::fromStdString(services.ProgramBase),
                             QCoreApplication::applicationFilePath())),
      FFiles(services.Files), FHotKeys(services.HotKeys), FNotifications(services.Notifications),
      FLauncher(services.Commands.Launcher), FHotKey(services.Windows, services.HotKeys, this),
      FTrayIcon(services.Windows, services.Tray, services.Keyboard, this),
      FExecution(FCommands, *this, *this, services.Commands, std::move(services.PlayKeys),
                 IniFileName(services.ProgramBase)),
      FRecovery(FDefinitionFile, services.Files),
      FMakeEditor(makeEditor ? std::move(makeEditor) : [](TTrayProgram& program) {
          return std::make_unique<TfrmHotkeyEdit>(program);
      }) {
    // The hot keys first: everything else waits on nothing a key press needs.
    FHotKey.OnHotKey = [this](TSysHotKey&, int index) { FExecution.ExecuteCommand(index); };
    // The handler is in place before activation, so a press cannot arrive without one.
    FHotKey.SetActive(true);
    ActivateDefinitions();
    FExecution.ReadBrowserPath();

    ShowTrayIcon();
    connect(&FTrayMenu, &TTrayMenu::HelpClicked, this, &TTrayProgram::ShowHelpContents);
    connect(&FTrayMenu, &TTrayMenu::AboutClicked, this, &TTrayProgram::ShowAboutBox);
    connect(&FTrayMenu, &TTrayMenu::EditClicked, this, &TTrayProgram::ShowEditor);
    connect(&FTrayMenu, &TTrayMenu::ExitClicked, this, &TTrayProgram::Exit);
    connect(&FTrayMenu, &TTrayMenu::HotKeyItemClicked, this,
            [this](int tag) { FExecution.ExecuteCommand(tag); });

    WatchFiles(IniFileName(services.ProgramBase));
    // Once the loop runs, so the question has the program's windows and event handling.
    QTimer::singleShot(0, this, &TTrayProgram::OfferKeptEdits);
}

// Defined here because destroying a unique_ptr needs the complete type, and this is where the
// editor and about box headers are included.
TTrayProgram::~TTrayProgram() = default;

void TTrayProgram::ShowTrayIcon() {
    FTrayIcon.SetPopupMenu(&FTrayMenu);
    if (!LoadTrayIconSettings(FTrayIcon,
                              ProgramResources::Bytes(ProgramResources::TrayIconSettings))) {
        // Still reachable through the tray, with whatever of the settings was read.
        qCWarning(lcProgram) << "the tray icon's stored settings are damaged";
        FTrayIcon.SetActive(true);
    }
    FTrayIcon.OnDblClick = [this](TAnimatedTrayIcon*) { ShowEditor(); };
    // Together with SwitchToAnimatedStyle this makes the animation temporary: when it ends, the
    // icon returns to its normal style.
    FTrayIcon.OnEndAnimation = [this](TAnimatedTrayIcon*) { FTrayIcon.SetStyle(tsNormal); };
}

TfrmHotkeyEdit& TTrayProgram::Editor() {
    if (!FEditor) {
        FEditor = FMakeEditor(*this);
        // Connected once, when the editor is made, so its Ending signal is passed on a single
        // time.
        connect(FEditor.get(), &TfrmHotkeyEdit::Ending, this, &TTrayProgram::Ending);
    }
    return *FEditor;
}

void TTrayProgram::ReloadDefinitions() {
    std::string bytes;
    // One read serves both the editor and the activation, so they work from the same bytes even if
    // the file changes in between.
    const TLoadResult read = ReadDefinitionFile(FDefinitionFile, FFiles, bytes);
    if (FEditor)
        FEditor->LoadEntries(read, bytes);
    ActivateDefinitions(read, bytes);
}

void TTrayProgram::ActivateDefinitions() {
    std::string bytes;
    const TLoadResult read = ReadDefinitionFile(FDefinitionFile, FFiles, bytes);
    ActivateDefinitions(read, bytes);
}

void TTrayProgram::ActivateDefinitions(const TLoadResult& read, std::string_view bytes) {
    // The leading :: is needed: without it the name finds only this class's own overloads, and
    // none of them takes these arguments.
    const auto activated = ::ActivateDefinitions(read, bytes, FCommands, FHotKey, FTrayMenu);
    if (activated.Load.Status == TLoadStatus::Damaged ||
        activated.Load.Status == TLoadStatus::NotOpened)
        qCWarning(lcProgram).noquote() << QString::fromStdString(FDefinitionFile) << ":"
                                       << QString::fromStdString(activated.Load.Error);
    ReportUnregisteredHotKeys(activated.Unregistered);
}

// A hot key another program holds never fires; the user learns it here, not by pressing it.
void TTrayProgram::ReportUnregisteredHotKeys(const std::vector<TUnregisteredHotKey>& refused) {
    if (refused.empty())
        return;
    // A notification is read at a glance; the log has them all.
    constexpr std::size_t NotifiedAtMost = 10;
    std::string body;
    // Runs over the whole list for the log, while the notification text takes just the first
    // entries.
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const TUnregisteredHotKey& entry = refused[i];
        qCWarning(lcProgram).noquote()
            << "the hot key" << Text(entry.HotKeyText) << "of"
            << "\"" + Text(entry.Description) + "\""
            << (entry.TakenBy.empty()
                    ? QStringLiteral("could not be registered: another program holds it")
                    : "could not be registered: the entry \"" + Text(entry.TakenBy) +
                          "\" has it already");
        if (i < NotifiedAtMost)
            body += (body.empty() ? "" : "\n") + entry.HotKeyText + "  " + entry.Description;
    }
    // With 12 refused hot keys the notification lists 10 and adds "and 2 more", while the log gets
    // 12 lines.
    if (refused.size() > NotifiedAtMost)
        body += "\n" + TfrmHotkeyEdit::tr("and %n more", "", int(refused.size() - NotifiedAtMost))
                           .toStdString();
    // The notification service may be null; the log is then the only report.
    if (FNotifications)
        FNotifications->Notify((refused.size() == 1
                                    ? TfrmHotkeyEdit::tr("A hot key could not be registered")
                                    : TfrmHotkeyEdit::tr("Hot keys could not be registered"))
                                   .toStdString(),
                               body);
}

void TTrayProgram::WatchFiles(const std::string& iniFile) {
    // Kept as an absolute path because FileChanged compares it with the name it is given to tell
    // the two watched files apart.
    FIniFile = QFileInfo(QString::fromStdString(iniFile)).absoluteFilePath();
    FFileWatcher.Watch(QString::fromStdString(FDefinitionFile));
    FFileWatcher.Watch(FIniFile);
    connect(&FFileWatcher, &TFileWatcher::Changed, this, &TTrayProgram::FileChanged);
}

void TTrayProgram::FileChanged(const QString& fileName) {
    // Any name other than FIniFile counts as the definition file; ReloadFiles relies on this when
    // it passes FDefinitionFile.
    if (fileName == FIniFile) {
        FExecution.ReadBrowserPath();
        return;
    }
    // The editor's rows must follow the file too, and may hold edits to ask about.
    if (FEditor)
        FEditor->RequestReload();
    else
        ActivateDefinitions();
}

void TTrayProgram::ReloadFiles() {
    FExecution.ReadBrowserPath();
    FileChanged(QString::fromStdString(FDefinitionFile));
}

void TTrayProgram::OfferKeptEdits() {
    // Read before Editor() is called, so a start with nothing kept does not create the editor.
    const auto kept = FRecovery.Read();
    if (!kept)
        return;
    Editor().OfferKeptEdits(*kept);
    // Discarded only after the offer has returned, so the kept edits are still there if the
    // program ends before that.
    FRecovery.Discard();
}

void TTrayProgram::WindowProcedure(TMessage& message) {
    // The answer for a message that matches neither branch. A request must carry its own number in
    // WParam as well as in Msg, so one that merely shares the message number is refused with -1.
    message.Result = -1;
    if (message.Msg == WM_SHOWEDITOR && message.WParam == WM_SHOWEDITOR) {
        ShowEditor();
        message.Result = 0;
    } else if (message.Msg == WM_PLAYKEYS && message.WParam == WM_PLAYKEYS) {
        message.Result = FExecution.PlayCommandKeys(message.LParam) ? 0 : -1;
    }
}

bool TTrayProgram::ActivateCommand(int index) {
    // Checked first so that the caller learns of an unknown index. True means the command was
    // handed to FExecution, not that it succeeded.
    if (!FCommands.Contains(index))
        return false;
    FExecution.ExecuteCommand(index);
    return true;
}

void TTrayProgram::ShowEditor() {
    Editor().ShowEditor();
}

void TTrayProgram::ShowAboutBox() {
    // A box already set is used as it is. Otherwise one is made, and FOwnAboutBox keeps it alive
    // for later calls.
    if (!FAboutBox) {
        FOwnAboutBox = std::make_unique<TfrmAbout>(FLauncher);
        FAboutBox = FOwnAboutBox.get();
    }
    FAboutBox->exec();
}

void TTrayProgram::ShowHelpContents() {
    // The result needs no check: the viewer itself reports an unreadable file, and it returns
    // false only for commands other than the two it knows. The last argument matters only for
    // HELP_CONTEXT.
    FHelp.WinHelp(FHelpFile, HELP_CONTENTS, 0);
}

void TTrayProgram::SwitchToAnimatedStyle() {
    FTrayIcon.SetStyle(tsAnimated);
}

void TTrayProgram::Exit() {
    // Set before close(), so code that runs during the close already sees that the whole program
    // is to end.
    FExitRequested = true;
    // The editor's close question may hold the end back.
    if (FEditor)
        FEditor->close();
    else
        emit Ending();
}

void TTrayProgram::Terminate() {
    // Not through close(): a close question already open must not hold the end back.
    FExitRequested = true;
    if (FEditor) {
        // Nobody is asked on this path, so unapplied edits are put aside before the window
        // disappears and the end is announced.
        FEditor->KeepUnappliedEdits();
        FEditor->hide();
    }
    emit Ending();
}

bool TTrayProgram::CommitSession(bool mayAsk) {
    // Without an editor there are no edits to settle, so the session may end at once. Otherwise
    // the editor decides, and mayAsk is passed on to it.
    return !FEditor || FEditor->CommitSession(mayAsk);
}
