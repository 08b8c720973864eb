// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmhotkeyedit.h"

#include "browseedit.h"
#include "definitionfile.h"
#include "entrylist.h"
#include "filedialog.h"
#include "frmhotkeyerror.h"
#include "logcategory.h"
#include "shownnames.h"
#include "toolbarpictures.h"
#include "trayprogram.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Edits hot key entries in a window with a list, a group of fields for one row and a button bar.
// The list rows hold the data: loading fills them, ShowEntry copies the row at FCurrent into the
// fields, and the field handlers write changes back to that row. FLoading tells these handlers
// that code is setting a field. SetChanged clears the registered hot keys at the first edit and
// enables Apply, which saves the rows and activates them. Closing, session end and reload look at
// FChanged to decide whether edits must be saved, kept or asked about.
QUORVANE_LOGGING_CATEGORY(lcShell, "quorvane.shell")

namespace {

constexpr int HelpContextEditor = 3;
constexpr char HelpEditorWindow[] = "EditWnd";

// A constant would be translated during static initialisation, before a translator can be
// installed; a function looks the text up at each call.
QString Caption() {
    return QCoreApplication::translate("TfrmHotkeyEdit", "Win Quorvane v1.3");
}
QString EditCaption() {
    return QCoreApplication::translate("TfrmHotkeyEdit", "Edit hotkey");
}
QString AddCaption() {
    return QCoreApplication::translate("TfrmHotkeyEdit", "Add hotkey");
}
// The target label's caption for an action that has a target (0 to 2).
QString TargetCaption(int action) {
    switch (action) {
    case int(THotKeyAction::haPlayMultimedia):
        return QCoreApplication::translate("TfrmHotkeyEdit", "&Target:");
    case int(THotKeyAction::haExitWindows):
        return QCoreApplication::translate("TfrmHotkeyEdit", "Para&meters");
    default:
        return QCoreApplication::translate("TfrmHotkeyEdit", "Co&mmandline:");
    }
}
// CreateToolbar shows these keys in the tool tips and CreateShortcuts binds them, so both follow a
// change made here.
const QKeySequence AddShortcut(Qt::CTRL | Qt::Key_N);
const QKeySequence DeleteShortcut(Qt::Key_Delete);
const QKeySequence ApplyShortcut(Qt::CTRL | Qt::Key_S);
const QKeySequence CloseShortcut(Qt::Key_Escape);
// Serves the tool tip only; eventFilter answers F1 itself.
const QKeySequence HelpShortcut(Qt::Key_F1);
constexpr int PanelBorder = 4;
constexpr int ButtonSize = 50;
constexpr int ButtonMargin = 2;
constexpr int SeparatorWidth = 6;

// Programs here have no extension: every file comes first and is the one shown.
QString OpenFileFilter() {
    //: Pairs of a name and its patterns, all parted by "|": translate the names only.
    return QCoreApplication::translate(
        "TfrmHotkeyEdit",
        "All Files (*.*)|*.*|Program Files (*.exe;*.com)|*.exe;*.com|Batch Files (*.bat)|*.bat|"
        "Multimedia Files|*.wav;*.mp3;*.mpg;*.avi;*.mid;*.m3u");
}

// "Name|patterns|..." as QFileDialog takes it. A name that already shows its patterns in
// brackets gets them once, and "*.*" means every file, as it does where the filter comes from.
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    // Names and patterns come in pairs, so 8 parts give 4 filters. A last name without patterns is
    // dropped, as i + 1 would be out of range.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // "Batch Files (*.bat)" is cut to "Batch Files" here and gets its pattern back below,
        // which makes "Batch Files (*.bat)" again. "Multimedia Files" has no brackets and is only
        // added to.
        QString name = parts[i];
        if (name.endsWith(')') && name.contains(" ("))
            name.truncate(name.lastIndexOf(" ("));
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // Read as a wildcard, "*.*" would match only names with a dot in them.
        std::replace(patterns.begin(), patterns.end(), QString("*.*"), QString("*"));
        filters << name + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

// The button bar's fixed geometry: buttons 2 pixels in from the edges, 6-pixel separators.
class TButtonBarMetrics : public QProxyStyle {
public:
    // Fixes four tool bar measures and leaves the others to the proxied style. With no frame and a
    // margin of 2, a 50-pixel button needs a bar of 50 + 2 * 2 = 54 pixels, the height that
    // CreateToolbar sets.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_ToolBarFrameWidth:
        case PM_ToolBarItemSpacing:
            return 0;
        case PM_ToolBarItemMargin:
            return ButtonMargin;
        case PM_ToolBarSeparatorExtent:
            return SeparatorWidth;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// The buddy gets the focus when the letter after "&" is pressed with Alt, so callers create the
// control before its label.
QLabel* Label(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

template <typename TControl> TControl* Control(QWidget* parent, const char* name) {
    auto* control = new TControl(parent);
    control->setObjectName(name);
    return control;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& text) {
    auto* box = Control<QCheckBox>(parent, name);
    box->setText(text);
    return box;
}

// What Add puts in a new row.
THotKeyEntry FreshEntry() {
    // HasUnappliedEdits compares the rows with exactly this entry to recognise an untouched list,
    // so a new default belongs here and not in the code that adds the row.
    return {"", std::string(ActionNames[0]), "", "", std::string(ActiveYes)};
}

// A string_view need not end in a null character, so its size is passed along.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TSaveAnswer TEditorMessageBoxes::AskSaveChanges() {
    QMessageBox box(QMessageBox::Question, Caption(),
                    TfrmHotkeyEdit::tr("Hotkey have changed. Save changes?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, FOwner);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TSaveAnswer::Yes;
    case QMessageBox::No:
        return TSaveAnswer::No;
    // Esc presses Cancel, so leaving the question unanswered keeps the edits and the window.
    default:
        return TSaveAnswer::Cancel;
    }
}

bool TEditorMessageBoxes::AskRestoreUnappliedEdits() {
    QMessageBox box(
        QMessageBox::Question, Caption(),
        TfrmHotkeyEdit::tr("Unapplied changes from the last session were kept. Restore them?"),
        QMessageBox::Yes | QMessageBox::No, FOwner);
    // Esc presses No here, and the kept edits are then not shown.
    return box.exec() == QMessageBox::Yes;
}

void TEditorMessageBoxes::ReportSaveFailed(const std::string& fileName, const std::string& error) {
    // Both texts go in with one arg call, so a "%2" inside a file name is not taken for a
    // placeholder.
    QMessageBox box(QMessageBox::Warning, Caption(),
                    TfrmHotkeyEdit::tr("The hotkeys could not be saved to %1.\n\n%2\n\nYour "
                                       "changes are kept and not yet in use.")
                        .arg(QString::fromStdString(fileName), QString::fromStdString(error)),
                    QMessageBox::Ok, FOwner);
    box.exec();
}

TReloadAnswer TEditorMessageBoxes::AskReloadChanged(const std::string& fileName) {
    QMessageBox box(QMessageBox::Question, Caption(),
                    TfrmHotkeyEdit::tr("The hotkeys in %1 were changed by another program.\n\n"
                                       "Reload them and lose your unapplied changes, or keep "
                                       "your changes and save them over the file at the next "
                                       "Apply?")
                        .arg(QString::fromStdString(fileName)),
                    QMessageBox::NoButton, FOwner);
    QPushButton* reload =
        box.addButton(TfrmHotkeyEdit::tr("&Reload"), QMessageBox::DestructiveRole);
    // The edits are kept unless the user clearly chooses otherwise.
    box.setDefaultButton(box.addButton(TfrmHotkeyEdit::tr("&Keep Mine"), QMessageBox::RejectRole));
    box.exec();
    // exec gives no standard value for buttons added with their own text, so the clicked button
    // itself is compared. Esc presses Keep Mine, the one button with the reject role.
    return box.clickedButton() == reload ? TReloadAnswer::Reload : TReloadAnswer::KeepMine;
}

// The controls come first, and ConnectHandlers only after they are filled, so setting them up does
// not run the edit handlers. ReadEntries comes last because it writes to the list and the fields
// and calls SetChanged, which needs btnApply.
TfrmHotkeyEdit::TfrmHotkeyEdit(TTrayProgram& program, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FProgram(program) {
    setObjectName("frmHotkeyEdit");
    setWindowTitle(Caption());
    CreateControls();
    PlaceWindow();

    FProgram.HotKeyService().SetDesktopReportHandler([this] { ShowDesktopHotKey(); });
    ConnectHandlers();

    // Key preview: F1 reaches the window whichever of its controls has the focus.
    qApp->installEventFilter(this);

    // Hidden until asked for.
    ReadEntries();
    setWindowState(Qt::WindowNoState);
}

TfrmHotkeyEdit::~TfrmHotkeyEdit() {
    // The handler captured this window, so the service must not hold it once the window is gone.
    FProgram.HotKeyService().SetDesktopReportHandler({});
    qApp->removeEventFilter(this);
}

// Order matters here: the file dialog is handed to two edits that CreateGroup makes, and the tab
// order and shortcuts use controls from the bar, the list and the group.
void TfrmHotkeyEdit::CreateControls() {
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlTop");
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(PanelBorder, PanelBorder, PanelBorder, PanelBorder);
    panelLayout->setSpacing(0);
    CreateToolbar(panel);
    panelLayout->addWidget(tbrEditor);

    lvwHotkeys = new TEntryList(panel);
    lvwHotkeys->setObjectName("lvwHotkeys");
    lvwHotkeys->setAccessibleName(tr("Hotkeys"));
    // With this policy the list emits customContextMenuRequested, which ConnectHandlers answers
    // with the tray menu.
    lvwHotkeys->setContextMenuPolicy(Qt::CustomContextMenu);
    panelLayout->addWidget(lvwHotkeys, 1);

    CreateGroup();

    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(panel, 1);
    windowLayout->addWidget(grpHotkey);

    opdOpenFile = new TFileDialog(this, tr("Select Program to Run"));
    opdOpenFile->setObjectName("opdOpenFile");
    opdOpenFile->setFileMode(QFileDialog::ExistingFile);
    opdOpenFile->setAcceptMode(QFileDialog::AcceptOpen);
    opdOpenFile->setNameFilters(NameFilters(OpenFileFilter()));
    // One dialog, owned by this window, serves both edits; at most one of them is visible at a
    // time.
    be1->SetDialog(opdOpenFile);
    edtCommandLine->SetDialog(opdOpenFile);

    // The visual order: the button bar, the list, then the group row by row, left to right.
    QWidget* order[] = {tbrEditor->findChild<QToolButton*>("ToolbarButton976"),
                        lvwHotkeys,
                        edtDescription,
                        cboActions,
                        cboParams,
                        be1,
                        edtCommandLine,
                        chkShift,
                        chkCtrl,
                        chkAlt,
                        chkWin,
                        cboHotkey,
                        chkActive,
                        chkShowIcon};
    // Links each control to the one before it; starting at 1 keeps i - 1 in range. The chain
    // begins at the last tool button, since CreateToolbar has already linked the buttons to each
    // other.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    CreateShortcuts();
}

void TfrmHotkeyEdit::CreateToolbar(QWidget* panel) {
    tbrEditor = new QToolBar(tr("Quorvane"), panel);
    tbrEditor->setObjectName("tbrEditor");
    tbrEditor->setMovable(false);
    tbrEditor->setFloatable(false);
    auto* metrics = new TButtonBarMetrics;
    // setStyle takes no ownership, so the parent is what deletes the style together with the bar.
    metrics->setParent(tbrEditor);
    tbrEditor->setStyle(metrics);
    tbrEditor->setFixedHeight(ButtonSize + 2 * ButtonMargin);
    tbrEditor->setIconSize(QSize(ToolbarPictureSize, ToolbarPictureSize));

    struct TButtonSpec {
        const char* Name;
        TToolbarPicture Picture;
        void (TfrmHotkeyEdit::*Click)();
        QString Hint;
        QKeySequence Shortcut;
    };
    const TButtonSpec buttons[] = {
        {"ToolbarButton971", TToolbarPicture::Add, &TfrmHotkeyEdit::ToolbarButton971Click,
         tr("Add hotkey"), AddShortcut},
        {"ToolbarButton972", TToolbarPicture::Delete, &TfrmHotkeyEdit::ToolbarButton972Click,
         tr("Delete hotkey"), DeleteShortcut},
        {"btnApply", TToolbarPicture::Apply, &TfrmHotkeyEdit::btnApplyClick, tr("Apply"),
         ApplyShortcut},
        {"ToolbarButton974", TToolbarPicture::Close, &TfrmHotkeyEdit::ToolbarButton974Click,
         tr("Close"), CloseShortcut},
        {"ToolbarButton973",
         TToolbarPicture::BrowserPath,
         &TfrmHotkeyEdit::ToolbarButton973Click,
         tr("Web site"),
         {}},
        {"ToolbarButton976", TToolbarPicture::Help, &TfrmHotkeyEdit::ToolbarButton976Click,
         tr("Help"), HelpShortcut},
    };
    QToolButton* previous = nullptr;
    for (const TButtonSpec& item : buttons) {
        // Each button but the first gets a separator before it. A style set on the bar does not
        // pass to its child widgets, so the separator is given the style as well, or its width
        // would not be the fixed 6 pixels.
        if (item.Picture != TToolbarPicture::Add)
            tbrEditor->widgetForAction(tbrEditor->addSeparator())->setStyle(metrics);
        auto* button = new QToolButton(tbrEditor);
        button->setObjectName(item.Name);
        button->setIcon(ToolbarPicture(item.Picture));
        button->setIconSize(tbrEditor->iconSize());
        button->setFixedSize(ButtonSize, ButtonSize);
        button->setAutoRaise(true);
        // Tab reaches the button but a click does not focus it, so using the mouse leaves the
        // focus in the field being edited.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(item.Hint);
        // A button without a shortcut, here the web site one, shows its hint alone; the others
        // read like "Apply (Ctrl+S)".
        button->setToolTip(
            item.Shortcut.isEmpty()
                ? item.Hint
                : tr("%1 (%2)").arg(item.Hint, item.Shortcut.toString(QKeySequence::NativeText)));
        tbrEditor->addWidget(button);
        if (previous)
            setTabOrder(previous, button);
        previous = button;
        connect(button, &QToolButton::clicked, this, item.Click);
        if (item.Click == &TfrmHotkeyEdit::btnApplyClick)
            btnApply = button;
    }
    // SetChanged returns early when its value stays the same, so the starting state has to be set
    // here.
    btnApply->setEnabled(false);
}

void TfrmHotkeyEdit::CreateGroup() {
    grpHotkey = new QGroupBox(EditCaption(), this);
    grpHotkey->setObjectName("grpHotkey");
    QWidget* g = grpHotkey;
    auto* grid = new QGridLayout(grpHotkey);
    grid->setColumnStretch(1, 1);

    edtDescription = Control<QLineEdit>(g, "edtDescription");
    grid->addWidget(Label(g, "lblDescription", tr("&Description:"), edtDescription), 0, 0);
    grid->addWidget(edtDescription, 0, 1);

    cboActions = Control<QComboBox>(g, "cboActions");
    // The stored name travels as item data beside the shown text: ShowEntry finds an item by it
    // and cboActionsClick writes it to the row. The items must keep the order of THotKeyAction,
    // because the index is used as a value of that enumeration.
    for (std::string_view name : ActionNames)
        cboActions->addItem(ShownName(Text(name)), Text(name));
    grid->addWidget(Label(g, "lblAction", tr("A&ction:"), cboActions), 1, 0);
    grid->addWidget(cboActions, 1, 1);

    // The three target controls share one place; at most one of them shows.
    cboParams = Control<QComboBox>(g, "cboParams");
    for (const TExitWindowsOption& option : ExitWindowsOptions)
        cboParams->addItem(ShownName(Text(option.Name)), Text(option.Name));
    // Gives cboActionsClick an option to read when a row is switched to this action before any
    // option has been shown.
    cboParams->setCurrentIndex(0);
    be1 = Control<TBrowseEdit>(g, "be1");
    edtCommandLine = Control<TBrowseEdit>(g, "edtCommandLine");
    lblCommandLine = Label(g, "lblCommandLine", TargetCaption(0), edtCommandLine);
    // Wide enough for the longest of its captions, so switching actions moves nothing.
    int captionWidth = 0;
    // Measured without the "&", which marks the accelerator and is not drawn.
    for (int action = 0; action <= int(THotKeyAction::haExitWindows); ++action)
        captionWidth = std::max(captionWidth, lblCommandLine->fontMetrics().horizontalAdvance(
                                                  QString(TargetCaption(action)).remove('&')));
    lblCommandLine->setMinimumWidth(captionWidth);
    grid->addWidget(lblCommandLine, 2, 0);
    for (QWidget* target : std::initializer_list<QWidget*>{cboParams, be1, edtCommandLine})
        grid->addWidget(target, 2, 1);
    // A layout gives hidden widgets no room, so without this minimum the row would collapse for an
    // action that has no target and the fields below would jump.
    grid->setRowMinimumHeight(2, std::max({cboParams->sizeHint().height(), be1->sizeHint().height(),
                                           lblCommandLine->sizeHint().height()}));

    // The boxes read Shift, Ctrl, Alt, Win, as the hot key text does not; the tab order follows
    // what the eye sees.
    chkShift = CheckBox(g, "chkShift", tr("Shift"));
    chkCtrl = CheckBox(g, "chkCtrl", tr("Ctrl"));
    chkAlt = CheckBox(g, "chkAlt", tr("Alt"));
    chkWin = CheckBox(g, "chkWin", tr("Win"));
    lblHotkey = Label(g, "lblHotkey", tr("&Hotkey:"), chkCtrl);
    lblHotkey->installEventFilter(this);
    cboHotkey = Control<QComboBox>(g, "cboHotkey");
    for (const TKeyName& key : KeyNames)
        cboHotkey->addItem(Text(key.Name));
    // A combo box selects its first item by itself when filled. With -1 no key is chosen, which
    // ComposeHotKey reads as an empty key name.
    cboHotkey->setCurrentIndex(-1);
    cboHotkey->setAccessibleName(tr("Key"));
    chkActive = CheckBox(g, "chkActive", tr("H&otkey is active"));
    auto* hotkeyRow = new QHBoxLayout;
    for (QWidget* control : std::initializer_list<QWidget*>{chkShift, chkCtrl, chkAlt, chkWin})
        hotkeyRow->addWidget(control);
    hotkeyRow->addWidget(cboHotkey, 1);
    hotkeyRow->addStretch(1);
    hotkeyRow->addWidget(chkActive);
    grid->addWidget(lblHotkey, 3, 0);
    grid->addLayout(hotkeyRow, 3, 1);

    chkShowIcon = CheckBox(g, "chkShowIcon", tr("Show icon on Windows &taskbar"));
    chkShowIcon->setChecked(true);
    lblDesktopHotkey = Control<QLabel>(g, "lblDesktopHotkey");
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(chkShowIcon);
    lastRow->addWidget(lblDesktopHotkey, 1);
    grid->addLayout(lastRow, 4, 0, 1, 2);
}

void TfrmHotkeyEdit::CreateShortcuts() {
    auto shortcut = [this](const QKeySequence& keys, QWidget* scope, auto action) {
        auto* made = new QShortcut(keys, scope);
        // A window shortcut works from any control of the editor, a widget shortcut only while the
        // list itself has the focus. Delete needs the second kind, or it would remove a row while
        // the user is deleting text in a field.
        made->setContext(scope == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
        connect(made, &QShortcut::activated, this, action);
    };
    // By keyboard the focus moves on to the description, so the new entry can be typed at once;
    // the button's click leaves it where it was.
    shortcut(AddShortcut, this, [this] {
        ToolbarButton971Click();
        edtDescription->setFocus(Qt::ShortcutFocusReason);
    });
    shortcut(DeleteShortcut, lvwHotkeys, &TfrmHotkeyEdit::ToolbarButton972Click);
    // This shortcut is separate from the button, so the button's disabled state does not stop it
    // and is tested here.
    shortcut(ApplyShortcut, this, [this] {
        if (btnApply->isEnabled())
            btnApplyClick();
    });
    shortcut(CloseShortcut, this, &TfrmHotkeyEdit::ToolbarButton974Click);
    // The entry shown follows the highlighted row, by mouse (Clicked) or keyboard.
    connect(lvwHotkeys, &TEntryList::Highlighted, this, &TfrmHotkeyEdit::lvwHotkeysClick);
}

void TfrmHotkeyEdit::PlaceWindow() {
    // The design's size where the text fits in it, more where the text needs it.
    resize(QSize(ClientWidth, ClientHeight).expandedTo(minimumSizeHint()));
    // Subtracting the window's own centre turns a centre point into a top left corner: a screen
    // centre of 959,539 and a window of 400 by 300, whose centre is 199,149, give 760,390. Without
    // a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmHotkeyEdit::ConnectHandlers() {
    // setChecked does not emit clicked, so setting the box from code leaves the tray icon as it
    // is.
    connect(chkShowIcon, &QCheckBox::clicked, this,
            [this](bool checked) { FProgram.TrayIcon().SetActive(checked); });
    connect(lvwHotkeys, &TEntryList::Clicked, this, &TfrmHotkeyEdit::lvwHotkeysClick);
    // A scroll area reports this position relative to its viewport, so the viewport does the
    // mapping; mapping from the list would be off by the height of a header.
    connect(lvwHotkeys, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        FProgram.TrayMenu().popup(lvwHotkeys->viewport()->mapToGlobal(at));
    });
    // Edits and check boxes report changes made by code too; the loading flag quiets them.
    connect(edtDescription, &QLineEdit::textChanged, this, &TfrmHotkeyEdit::edtDescriptionChange);
    connect(edtCommandLine, &QLineEdit::textChanged, this, &TfrmHotkeyEdit::edtCommandLineChange);
    connect(be1, &QLineEdit::textChanged, this, &TfrmHotkeyEdit::be1Change);
    connect(chkActive, &QCheckBox::toggled, this, &TfrmHotkeyEdit::chkActiveClick);
    // Combos report only what the user chose.
    connect(cboActions, &QComboBox::activated, this, &TfrmHotkeyEdit::cboActionsClick);
    connect(cboParams, &QComboBox::activated, this, &TfrmHotkeyEdit::cboParamsClick);
    // The hot key text is composed from four boxes and the key together, so a change to one of
    // them runs the same handler.
    for (QCheckBox* box : {chkCtrl, chkAlt, chkShift, chkWin})
        connect(box, &QCheckBox::toggled, this, &TfrmHotkeyEdit::chkCtrlClick);
    connect(cboHotkey, &QComboBox::activated, this, &TfrmHotkeyEdit::chkCtrlClick);
}

void TfrmHotkeyEdit::SetConflictDialog(TfrmHotkeyError* conflictDialog) {
    FConflictDialog = conflictDialog;
    // This destroys the former dialogs object, so the raw pointer is set again right after it.
    // With null the pointer becomes null too, and ComposeHotKey then accepts no hot key.
    FConflictDialogs =
        conflictDialog ? std::make_unique<THotKeyConflictDialogs>(*conflictDialog, this) : nullptr;
    FConflictPrompter = FConflictDialogs.get();
}

void TfrmHotkeyEdit::SetPrompter(TEditorPrompter* prompter) {
    // Null brings back the built-in message boxes, so the callers of FPrompter need no test.
    FPrompter = prompter ? prompter : &FMessageBoxes;
}

std::vector<THotKeyEntry> TfrmHotkeyEdit::Entries() const {
    return lvwHotkeys->Rows();
}

int TfrmHotkeyEdit::CurrentRow() const {
    // Looked up at each call, since a stored number would go stale when rows are added or deleted.
    return FCurrent ? lvwHotkeys->Position(FCurrent) : -1;
}

void TfrmHotkeyEdit::ReadEntries() {
    std::string bytes;
    // The result and the bytes are passed on together, so LoadEntries opens no file itself and
    // also works on bytes read elsewhere.
    const TLoadResult read = ReadDefinitionFile(FProgram.DefinitionFile(), FProgram.Files(), bytes);
    LoadEntries(read, bytes);
}

void TfrmHotkeyEdit::LoadEntries(const TLoadResult& read, std::string_view bytes) {
    // The position is kept rather than the pointer, as the rows are deleted below. With position 5
    // remembered and 3 rows read, min(5, 2) selects the last row.
    const int remembered = FCurrent ? lvwHotkeys->Position(FCurrent) : 0;
    lvwHotkeys->BeginUpdate();
    std::vector<THotKeyEntry> entries;
    // Bytes are decoded only after a successful read; otherwise the status of the read stands and
    // entries stays empty.
    const TLoadResult loaded =
        read.Status == TLoadStatus::Loaded ? DecodeDefinitionFile(bytes, entries) : read;
    // A file that cannot be opened leaves the list as it was; no file at all is an empty list.
    if (loaded.Status != TLoadStatus::NotOpened) {
        // Reset before clear deletes the row it points to, so a handler that runs meanwhile finds
        // null.
        FCurrent = nullptr;
        lvwHotkeys->clear();
        for (const THotKeyEntry& entry : entries)
            FCurrent = lvwHotkeys->AddRow(entry);
    }
    if (const int count = lvwHotkeys->RowCount(); count > 0) {
        lvwHotkeys->SelectRow(lvwHotkeys->Row(std::min(remembered, count - 1)));
        // Moves FCurrent from the last row added to the selected one and fills the fields from it.
        lvwHotkeysClick();
        SetChanged(false);
    } else {
        // The fields need a row to write to, so an empty list gets a fresh one. This also sets the
        // changed state and enables Apply; HasUnappliedEdits later tells such a row from a user's
        // edit.
        ToolbarButton971Click();
    }
    lvwHotkeys->EndUpdate();
}

bool TfrmHotkeyEdit::ApplyChanges() {
    const std::string& fileName = FProgram.DefinitionFile();
    const TOutcome saved = SaveDefinitionFile(fileName, lvwHotkeys->Rows(), FProgram.Files());
    if (!saved.Ok) {
        // Unsaved edits stay, and so does the changed state that keeps them from being lost.
        FPrompter->ReportSaveFailed(fileName, saved.Error);
        return false;
    }
    // Called before control returns to the event loop, so the watcher's next Check finds the stamp
    // of this save and reports nothing.
    FProgram.FileWatcher().Remember(QString::fromStdString(fileName));
    // This resets only the flag and the button. The hot keys cleared at the first edit are left to
    // ActivateDefinitions.
    SetChanged(false);
    FProgram.ActivateDefinitions();
    return true;
}

void TfrmHotkeyEdit::RequestReload() {
    // Requests that arrive while one is waiting are covered by it.
    if (FReloadPending)
        return;
    FReloadPending = true;
    ReloadWhenNoDialog();
}

// A dialog open over the editor (a conflict, a question, a file to choose) works on the rows
// and the registrar as they are; the list is read again once it is closed.
void TfrmHotkeyEdit::ReloadWhenNoDialog() {
    if (QApplication::activeModalWidget()) {
        // Tries again after 100 milliseconds for as long as a modal dialog is open. FReloadPending
        // stays set meanwhile, so RequestReload cannot start a second chain of timers.
        QTimer::singleShot(TFileWatcher::SettleMs, this, &TfrmHotkeyEdit::ReloadWhenNoDialog);
        return;
    }
    // Reset before the question, whose box runs its own event loop: a file change arriving during
    // it then starts a new request, which waits until the box is closed.
    FReloadPending = false;
    if (FChanged) {
        if (FPrompter->AskReloadChanged(FProgram.DefinitionFile()) == TReloadAnswer::KeepMine)
            return;
        SetChanged(false);
    }
    FProgram.ReloadDefinitions();
}

// Makes the selected row the current one and shows it, without touching the changed state. When
// the selection is empty, as after a click beside the rows, the current row is selected again so
// that the highlight and the fields keep agreeing.
void TfrmHotkeyEdit::lvwHotkeysClick() {
    const QList<QTreeWidgetItem*> selected = lvwHotkeys->selectedItems();
    if (!selected.isEmpty()) {
        FCurrent = selected.front();
        grpHotkey->setTitle(EditCaption());
        ShowEntry();
    } else if (FCurrent) {
        lvwHotkeys->SelectRow(FCurrent);
    }
}

// Needs a current row. setText and setChecked emit the same signals as the user's input, so
// FLoading is set around them; otherwise merely showing a row could mark it as changed and clear
// the registered hot keys.
void TfrmHotkeyEdit::ShowEntry() {
    FLoading = true;
    edtDescription->setText(FCurrent->text(TEntryList::colDescription));
    // MatchFixedString compares the whole name but ignores case. A name that is not in the list
    // gives -1, which leaves the box without a choice.
    cboActions->setCurrentIndex(cboActions->findData(FCurrent->text(TEntryList::colAction),
                                                     Qt::UserRole, Qt::MatchFixedString));
    const QString target = FCurrent->text(TEntryList::colTarget);
    switch (cboActions->currentIndex()) {
    case int(THotKeyAction::haExecuteProgram):
        edtCommandLine->setText(target);
        break;
    case int(THotKeyAction::haPlayMultimedia):
        be1->setText(target);
        break;
    case int(THotKeyAction::haExitWindows):
        cboParams->setCurrentIndex(cboParams->findData(target, Qt::UserRole, Qt::MatchFixedString));
        break;
    default:
        // The hidden target controls keep what they showed last.
        break;
    }
    UpdateTargetControls();
    ShowHotKey();
    ShowDesktopHotKey();
    // Only the exact ActiveYes text ticks the box; other text shows the entry as inactive.
    chkActive->setChecked(FCurrent->text(TEntryList::colActive) == Text(ActiveYes));
    FLoading = false;
}

void TfrmHotkeyEdit::UpdateTargetControls() {
    const int action = cboActions->currentIndex();
    edtCommandLine->setVisible(action == int(THotKeyAction::haExecuteProgram));
    be1->setVisible(action == int(THotKeyAction::haPlayMultimedia));
    cboParams->setVisible(action == int(THotKeyAction::haExitWindows));
    // Actions with a target come first in the enumeration and end with haExitWindows, so one
    // comparison is enough.
    lblCommandLine->setVisible(action <= int(THotKeyAction::haExitWindows));
    switch (action) {
    case int(THotKeyAction::haExecuteProgram):
        // The buddy follows the visible control, or the caption's accelerator would aim at a
        // hidden one.
        lblCommandLine->setBuddy(edtCommandLine);
        break;
    case int(THotKeyAction::haPlayMultimedia):
        lblCommandLine->setBuddy(be1);
        break;
    case int(THotKeyAction::haExitWindows):
        lblCommandLine->setBuddy(cboParams);
        break;
    default:
        return;
    }
    lblCommandLine->setText(TargetCaption(action));
}

// Composes the text from the boxes and the key and lets CheckHotKey decide whether the current row
// may have it. An accepted text goes into the row; after a refusal the row is untouched and the
// fields are set back to what it holds.
void TfrmHotkeyEdit::ComposeHotKey() {
    // ShowHotKey sets the boxes one after another, and each toggle ends up here. Without the
    // FLoading test a half-set combination would be checked and perhaps stored.
    if (!FCurrent || FLoading)
        return;
    const std::string key =
        cboHotkey->currentIndex() < 0 ? std::string() : cboHotkey->currentText().toStdString();
    const std::string text = FormatHotKeyText(chkCtrl->isChecked(), chkAlt->isChecked(),
                                              chkShift->isChecked(), chkWin->isChecked(), key);
    const bool accepted = FConflictPrompter && CheckHotKey(text, lvwHotkeys->Rows(), CurrentRow(),
                                                           FProgram.HotKey(), *FConflictPrompter);
    if (accepted) {
        const QString stored = QString::fromStdString(text);
        // Arriving at the text the row already has is no edit, so it must not enable Apply or
        // clear the registered hot keys.
        if (FCurrent->text(TEntryList::colHotkey) == stored)
            return;
        lvwHotkeys->SetField(FCurrent, TEntryList::colHotkey, stored);
        SetChanged(true);
    } else {
        // ShowHotKey does not set the flag itself, and without it the boxes it resets would start
        // another check.
        FLoading = true;
        ShowHotKey();
        FLoading = false;
    }
}

// Sets the boxes and the key from the row's text; needs a current row, and the callers set
// FLoading around it. A text holding "Ctrl" and "Win" ticks those two and unticks Alt and Shift.
void TfrmHotkeyEdit::ShowHotKey() {
    const std::string text = FCurrent->text(TEntryList::colHotkey).toStdString();
    // A plain search for the word: its place in the text does not matter, but its case does.
    auto has = [&](std::string_view word) { return text.find(word) != std::string::npos; };
    chkCtrl->setChecked(has("Ctrl"));
    chkAlt->setChecked(has("Alt"));
    chkShift->setChecked(has("Shift"));
    chkWin->setChecked(has("Win"));
    const QString key = QString::fromStdString(GetHotKeyKeyName(text));
    // Both an empty key name and one missing from the list give -1, so the box shows no key
    // instead of the previous entry's.
    cboHotkey->setCurrentIndex(key.isEmpty() ? -1 : cboHotkey->findText(key, Qt::MatchFixedString));
}

// On desktops that keep hot keys in their own settings, what the desktop made of the entry's.
void TfrmHotkeyEdit::ShowDesktopHotKey() {
    QString text;
    QString tip;
    // Tested first because it holds for the whole desktop and needs no current entry.
    if (FProgram.HotKeyService().LeftToDesktopSettings()) {
        text = tr("This desktop leaves hot keys to its own settings");
        tip = tr("Bind \"quorvane --activate N\" to a key in the desktop's keyboard settings; "
                 "N is the command's number, as \"quorvane --commands\" lists them.");
    } else if (FCurrent) {
        // The entry is looked up by its description. No trigger leaves the label empty, an empty
        // trigger means that the desktop bound no key, and another is shown as the desktop words
        // it.
        const auto trigger =
            FProgram.HotKeyService().DesktopTrigger(TEntryList::Entry(FCurrent).Description);
        if (trigger && trigger->empty())
            text = tr("Not bound by the desktop");
        else if (trigger)
            text = tr("Desktop hot key: %1").arg(QString::fromStdString(*trigger));
    }
    // Text and tip are set in every case, empty ones too, so nothing of an earlier entry lingers.
    lblDesktopHotkey->setText(text);
    lblDesktopHotkey->setToolTip(tip);
}

// Acts only when the state really changes, so the registered hot keys are cleared at the first
// edit and not at each keystroke after it. Going back to false registers nothing; callers that
// need the hot keys again ask FProgram for them.
void TfrmHotkeyEdit::SetChanged(bool value) {
    if (value == FChanged)
        return;
    FChanged = value;
    // No hot key may fire while the edits differ from what is registered.
    if (value)
        FProgram.HotKey().ClearEntries();
    btnApply->setEnabled(value);
}

void TfrmHotkeyEdit::edtDescriptionChange(const QString& text) {
    // Without a current row there is nothing to write to, and while FLoading is set the text has
    // just come from that row.
    if (!FCurrent || FLoading)
        return;
    lvwHotkeys->SetDescription(FCurrent, text);
    SetChanged(true);
}

void TfrmHotkeyEdit::edtCommandLineChange(const QString& text) {
    if (!FCurrent || FLoading)
        return;
    lvwHotkeys->SetField(FCurrent, TEntryList::colTarget, text);
    SetChanged(true);
}

// Writes the same column as edtCommandLineChange: a row has one target, whichever control edits
// it.
void TfrmHotkeyEdit::be1Change(const QString& text) {
    if (!FCurrent || FLoading)
        return;
    lvwHotkeys->SetField(FCurrent, TEntryList::colTarget, text);
    SetChanged(true);
}

// Ticking the box runs no conflict test.
void TfrmHotkeyEdit::chkActiveClick(bool checked) {
    if (!FCurrent || FLoading)
        return;
    lvwHotkeys->SetField(FCurrent, TEntryList::colActive, Text(ActiveText(checked)));
    SetChanged(true);
}

void TfrmHotkeyEdit::cboActionsClick(int index) {
    if (!FCurrent)
        return;
    const QString action = cboActions->itemData(index).toString();
    // Choosing the same action again is no edit and must not overwrite the row's target.
    if (FCurrent->text(TEntryList::colAction) == action)
        return;
    lvwHotkeys->SetField(FCurrent, TEntryList::colAction, action);
    // The hidden controls may still hold an earlier entry's target; that becomes this one's.
    QString target;
    switch (index) {
    case int(THotKeyAction::haExecuteProgram):
        target = edtCommandLine->text();
        break;
    case int(THotKeyAction::haPlayMultimedia):
        target = be1->text();
        break;
    case int(THotKeyAction::haExitWindows):
        target = cboParams->currentData().toString();
        break;
    // An action without a target empties the column. The hidden control keeps its text, so going
    // straight back to the earlier action brings the target back.
    default:
        break;
    }
    lvwHotkeys->SetField(FCurrent, TEntryList::colTarget, target);
    SetChanged(true);
    UpdateTargetControls();
}

void TfrmHotkeyEdit::cboParamsClick(int index) {
    if (!FCurrent)
        return;
    const QString option = cboParams->itemData(index).toString();
    // Choosing the option the row already has leaves the changed state alone.
    if (FCurrent->text(TEntryList::colTarget) == option)
        return;
    lvwHotkeys->SetField(FCurrent, TEntryList::colTarget, option);
    SetChanged(true);
}

void TfrmHotkeyEdit::chkCtrlClick() {
    ComposeHotKey();
}

// Adds a fresh row and makes it current. It also runs when loading or deleting leaves the list
// empty, so the fields have a row behind them; the new row counts as a change even before anything
// is typed.
void TfrmHotkeyEdit::ToolbarButton971Click() {
    FCurrent = lvwHotkeys->AddRow(FreshEntry());
    grpHotkey->setTitle(AddCaption());
    ShowEntry();
    lvwHotkeys->SelectRow(FCurrent);
    SetChanged(true);
}

void TfrmHotkeyEdit::ToolbarButton972Click() {
    if (!FCurrent)
        return;
    // FCurrent becomes null before the row is deleted, so a selection handler run by the deletion
    // cannot use the dead pointer. Deleting a tree item also takes it out of its list.
    delete std::exchange(FCurrent, nullptr);
    // The replacement row sets the changed state itself, so nothing is left to do after it.
    if (lvwHotkeys->RowCount() == 0) {
        ToolbarButton971Click();
        return;
    }
    // The first row becomes current, wherever the deleted one stood.
    lvwHotkeys->SelectRow(lvwHotkeys->Row(0));
    lvwHotkeysClick();
    SetChanged(true);
}

void TfrmHotkeyEdit::btnApplyClick() {
    ApplyChanges();
}

void TfrmHotkeyEdit::ToolbarButton974Click() {
    // Leads to closeEvent, which asks about edits and decides between hiding and ending.
    close();
}

void TfrmHotkeyEdit::ToolbarButton973Click() {
    if (FConflictDialog)
        FConflictDialog->ShowBrowserPath();
}

void TfrmHotkeyEdit::ToolbarButton976Click() {
    FProgram.ShowHelpContents();
}

// True means that the window may go: there were no changes, the save succeeded or the user gave
// the edits up. Cancel and a failed save both return false.
bool TfrmHotkeyEdit::FormCloseQuery() {
    if (!FChanged)
        return true;
    switch (FPrompter->AskSaveChanges()) {
    case TSaveAnswer::Yes:
        // A failed save keeps the window and the edits: ending now would lose them.
        return ApplyChanges();
    case TSaveAnswer::No:
        // The flag is reset before the reload. The reload is needed because the rows still hold
        // the rejected edits and the first of these cleared the registered hot keys.
        SetChanged(false);
        FProgram.ReloadDefinitions();
        return true;
    case TSaveAnswer::Cancel:
        break;
    }
    return false;
}

void TfrmHotkeyEdit::ShowEditor() {
    // Only these two state bits are removed; the others stay as they are.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    // show does nothing for a window that is already visible but covered, so it is raised and
    // activated as well.
    raise();
    activateWindow();
}

void TfrmHotkeyEdit::ShowHelpContext() {
    // In a WinHelp file name the part after ">" names the help window to use; the context number
    // picks the topic.
    FProgram.Help().WinHelp(FProgram.HelpFile() + ">" + HelpEditorWindow, HELP_CONTEXT,
                            HelpContextEditor);
}

// With mayAsk this is the same question as on closing, and false means that the edits still need
// the user. Without it the edits go to the recovery and the result is true even if that fails.
bool TfrmHotkeyEdit::CommitSession(bool mayAsk) {
    if (mayAsk)
        return FormCloseQuery();
    KeepUnappliedEdits();
    return true;
}

// FChanged alone is not enough, as it stays set when an edit is taken back by hand: a description
// changed from "a" to "b" and back leaves it true, yet the rows equal the file and this returns
// false.
bool TfrmHotkeyEdit::HasUnappliedEdits() const {
    if (!FChanged)
        return false;
    std::vector<THotKeyEntry> saved;
    LoadDefinitionFile(FProgram.DefinitionFile(), saved, FProgram.Files());
    const std::vector<THotKeyEntry> rows = lvwHotkeys->Rows();
    // The fresh entry of a start without a file is no edit of the user's.
    if (saved.empty() && rows == std::vector<THotKeyEntry>{FreshEntry()})
        return false;
    return rows != saved;
}

void TfrmHotkeyEdit::KeepUnappliedEdits() {
    if (!HasUnappliedEdits())
        return;
    TEditRecovery& recovery = FProgram.Recovery();
    // A failure is only logged, since this runs when no question may be asked.
    if (const TOutcome kept = recovery.Keep(lvwHotkeys->Rows()); !kept.Ok)
        qCWarning(lcShell).noquote()
            << "unapplied edits lost: cannot write" << QString::fromStdString(recovery.FileName())
            << ":" << QString::fromStdString(kept.Error);
}

void TfrmHotkeyEdit::OfferKeptEdits(const std::vector<THotKeyEntry>& kept) {
    // The rows are replaced before the window is shown. After a No, neither the list nor the
    // window is touched.
    if (FPrompter->AskRestoreUnappliedEdits()) {
        ShowKeptEntries(kept);
        ShowEditor();
    }
}

// The kept rows replace the file's in the editor, unapplied as they were.
void TfrmHotkeyEdit::ShowKeptEntries(const std::vector<THotKeyEntry>& entries) {
    lvwHotkeys->BeginUpdate();
    FCurrent = nullptr;
    lvwHotkeys->clear();
    for (const THotKeyEntry& entry : entries)
        FCurrent = lvwHotkeys->AddRow(entry);
    if (lvwHotkeys->RowCount() > 0) {
        lvwHotkeys->SelectRow(lvwHotkeys->Row(0));
        lvwHotkeysClick();
        // Unlike LoadEntries this ends in the changed state, because the rows are not in the file
        // yet: Apply is enabled and the registered hot keys are cleared.
        SetChanged(true);
    } else {
        ToolbarButton971Click();
    }
    lvwHotkeys->EndUpdate();
}

// The edits are settled first, for hiding as well as for ending. Ending is emitted only when an
// exit was requested and FormCloseQuery let the window go.
void TfrmHotkeyEdit::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (!FProgram.ExitRequested()) {
        // Closing only hides: the program stays in the tray with its hot keys.
        event->ignore();
        hide();
        return;
    }
    event->accept();
    emit Ending();
}

// Installed on the application, this sees the events of other windows too, so each branch checks
// the watched object before it acts.
bool TfrmHotkeyEdit::eventFilter(QObject* watched, QEvent* event) {
    // A label's accelerator would click a check box buddy; this one only moves the focus.
    if (watched == lblHotkey && event->type() == QEvent::Shortcut) {
        chkCtrl->setFocus(Qt::ShortcutFocusReason);
        // True stops the event here, before the label can pass it on to its buddy.
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // The first delivery only: an ignored key goes on to the parents.
        QWidget* first = focusWidget() ? focusWidget() : this;
        // The comparison also rules out other windows, whose keys go to widgets that are not this
        // window's focus widget. The event is not consumed and takes its usual way afterwards.
        if (watched == first)
            ShowHelpContext();
    }
    return QWidget::eventFilter(watched, event);
}
