#include "frmhotkeyedit.h"

#include "activation.h"
#include "definitionfile.h"
#include "programresources.h"
#include "trayiconsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcShell, "quorvane.shell")

constexpr std::uint32_t ShowEditorKey = 3025;
constexpr std::uint32_t PlayKeysKey = 3026;
constexpr int HelpContextEditor = 3;
constexpr char HelpEditorWindow[] = "EditWnd";

constexpr int GroupHeight = 141;

} // namespace

TfrmHotkeyEdit::TfrmHotkeyEdit(TfrmHotkeyEditServices services, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FDefinitionFile(DefinitionFileName(services.ProgramBase)),
      FHelpFile(HelpFilePath(QString::fromStdString(services.ProgramBase),
                             QCoreApplication::applicationFilePath())),
      FHotKey(services.Windows, services.HotKeys, this),
      FTrayIcon(services.Windows, services.Tray, services.Keyboard, this),
      FExecution(FCommands, *this, *this, services.Commands, std::move(services.PlayKeys),
                 IniFileName(services.ProgramBase)) {
    setObjectName("frmHotkeyEdit");
    setWindowTitle("Win Quorvane v1.3");
    resize(ClientWidth, ClientHeight);
    setMinimumSize(MinTrackWidth, MinTrackHeight);

    auto* grpHotkey = new QGroupBox("Edit hotkey", this);
    grpHotkey->setObjectName("grpHotkey");
    grpHotkey->setGeometry(0, ClientHeight - GroupHeight, ClientWidth, GroupHeight);
    chkShowIcon = new QCheckBox("Show icon on Windows &taskbar", grpHotkey);
    chkShowIcon->setObjectName("chkShowIcon");
    chkShowIcon->setGeometry(12, 120, 237, 17);
    chkShowIcon->setChecked(true);
    connect(chkShowIcon, &QCheckBox::clicked, this,
            [this](bool checked) { FTrayIcon.SetActive(checked); });

    FHotKey.OnHotKey = [this](TSysHotKey&, int index) { FExecution.ExecuteCommand(index); };
    FHotKey.SetActive(true);

    FTrayIcon.SetPopupMenu(&FTrayMenu);
    if (!LoadTrayIconSettings(FTrayIcon,
                              ProgramResources::Bytes(ProgramResources::TrayIconSettings))) {
        // Still reachable through the tray, with whatever of the settings was read.
        qCWarning(lcShell) << "the tray icon's stored settings are damaged";
        FTrayIcon.SetActive(true);
    }
    FTrayIcon.OnDblClick = [this](TAnimatedTrayIcon*) { ShowEditor(); };
    FTrayIcon.OnEndAnimation = [this](TAnimatedTrayIcon*) { FTrayIcon.SetStyle(tsNormal); };

    connect(&FTrayMenu, &TTrayMenu::HelpClicked, this, &TfrmHotkeyEdit::ShowHelpContents);
    connect(&FTrayMenu, &TTrayMenu::AboutClicked, this, &TfrmHotkeyEdit::ShowAboutBox);
    connect(&FTrayMenu, &TTrayMenu::EditClicked, this, &TfrmHotkeyEdit::ShowEditor);
    connect(&FTrayMenu, &TTrayMenu::ExitClicked, this, &TfrmHotkeyEdit::Exit);
    connect(&FTrayMenu, &TTrayMenu::HotKeyItemClicked, this,
            [this](int tag) { FExecution.ExecuteCommand(tag); });

    // Key preview: F1 reaches the window whichever of its controls has the focus.
    qApp->installEventFilter(this);

    // The start sequence: the window stays hidden until asked for.
    LoadEntries();
    const auto activated = ActivateDefinitions(FDefinitionFile, FCommands, FHotKey, FTrayMenu);
    if (activated.Load.Status == TLoadStatus::Damaged ||
        activated.Load.Status == TLoadStatus::NotOpened)
        qCWarning(lcShell).noquote() << QString::fromStdString(FDefinitionFile) << ":"
                                     << QString::fromStdString(activated.Load.Error);
    setWindowState(Qt::WindowNoState);
    FExecution.ReadBrowserPath();
}

TfrmHotkeyEdit::~TfrmHotkeyEdit() {
    qApp->removeEventFilter(this);
}

void TfrmHotkeyEdit::LoadEntries() {
    FEntries.clear();
    LoadDefinitionFile(FDefinitionFile, FEntries);
}

bool TfrmHotkeyEdit::FormCloseQuery() {
    return true; // no unapplied edits
}

void TfrmHotkeyEdit::WindowProcedure(TMessage& message) {
    message.Result = -1;
    if (message.Msg == WM_SHOWEDITOR && message.WParam == ShowEditorKey) {
        ShowEditor();
        message.Result = 0;
    } else if (message.Msg == WM_PLAYKEYS && message.WParam == PlayKeysKey) {
        message.Result = FExecution.PlayCommandKeys(message.LParam) ? 0 : -1;
    }
}

void TfrmHotkeyEdit::ShowEditor() {
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
}

void TfrmHotkeyEdit::ShowAboutBox() {
    if (FAboutBox)
        FAboutBox->exec();
}

void TfrmHotkeyEdit::ShowHelpContents() {
    FHelp.WinHelp(FHelpFile, HELP_CONTENTS, 0);
}

void TfrmHotkeyEdit::ShowHelpContext() {
    FHelp.WinHelp(FHelpFile + ">" + HelpEditorWindow, HELP_CONTEXT, HelpContextEditor);
}

void TfrmHotkeyEdit::SwitchToAnimatedStyle() {
    FTrayIcon.SetStyle(tsAnimated);
}

void TfrmHotkeyEdit::Exit() {
    FExitRequested = true;
    close();
}

void TfrmHotkeyEdit::Terminate() {
    // Not through close(): a close question already open must not hold the end back.
    FExitRequested = true;
    hide();
    emit Ending();
}

void TfrmHotkeyEdit::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (!FExitRequested) {
        // Closing only hides: the program stays in the tray with its hot keys.
        event->ignore();
        hide();
        return;
    }
    event->accept();
    emit Ending();
}

bool TfrmHotkeyEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // The first delivery only: an ignored key goes on to the parents.
        QWidget* first = focusWidget() ? focusWidget() : this;
        if (watched == first)
            ShowHelpContext();
    }
    return QWidget::eventFilter(watched, event);
}
