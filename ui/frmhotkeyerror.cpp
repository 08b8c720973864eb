// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmhotkeyerror.h"

#include "commandexecution.h"
#include "filedialog.h"
#include "readablecolor.h"
#include "windowplacement.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One modal dialog serves two roles: it asks what to do when a hot key combination is already held
// by another entry, and it edits the browser path. The constructor puts both sets of controls in
// the same grid cell, with the path panel hidden over the conflict controls. ShowConflict and
// ShowBrowserPath each prepare one role and block in exec. accept and reject both pass through
// done, where FormClose brings back the conflict role, so ShowConflict never has to hide the
// panel. The path belongs to TCommandExecution, and Edit1 holds a working copy until Button1Click
// writes it.
QString ConflictCaption() {
    return TfrmHotkeyError::tr("Hotkey combination error");
}
QString BrowserPathCaption() {
    return TfrmHotkeyError::tr("Preview");
}
// Linux programs carry no extension, so every file is offered first.
QString ProgramFilesFilter() {
    return TfrmHotkeyError::tr("Program Files (*.exe *.com)");
}
QString AllFilesFilter() {
    return TfrmHotkeyError::tr("All Files (*)");
}
// Past this many characters a word may break anywhere, so a long name wraps too.
constexpr int LongestWord = 24;
// Wider than this, in average characters, the entry's name wraps.
constexpr int WidestEntry = 60;

// The parent deletes the label, so the plain pointers kept in the dialog's members need no
// cleanup.
QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Zero-width spaces inside overlong words: the label wraps at words only.
QString Wrappable(const QString& text) {
    QString wrappable;
    int word = 0;
    for (const QChar c : text) {
        word = c.isSpace() ? 0 : word + 1;
        // The character after a break counts as the first of the next piece. A word of 50 letters
        // gets its breaks before letters 25 and 49, which leaves pieces of 24, 24 and 2.
        if (word > LongestWord) {
            wrappable += QChar(0x200B);
            word = 1;
        }
        wrappable += c;
    }
    return wrappable;
}

// An open folder: what the browse button opens.
QIcon FolderPicture() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so they are cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor outline(128, 96, 0);
    painter.setPen(outline);
    painter.setBrush(QColor(255, 208, 64));
    painter.drawRect(1, 2, 5, 2);
    painter.drawRect(1, 4, 12, 9);
    painter.setBrush(QColor(255, 232, 144));
    // Drawn last, so that the lighter front covers the lower part of the back.
    painter.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TfrmHotkeyError::TfrmHotkeyError(TCommandExecution& execution, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FExecution(execution) {
    setObjectName("frmHotkeyError");
    setWindowTitle(ConflictCaption());
    setModal(true);

    auto* lblHotkeyUsed = Label(this, "lblHotkeyUsed", tr("This hotkey combination is in use by "));
    lblEntry = Label(this, "lblEntry", {});
    lblEntry->setPalette(ReadablePalette(lblEntry->palette(), QColor(255, 0, 0)));
    QFont bold = lblEntry->font();
    bold.setBold(true);
    lblEntry->setFont(bold);
    lblDescription = Label(this, "lblDescription", {});
    lblDescription->setWordWrap(true);

    btnOk = Button(this, "btnOk", tr("Continue"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* btnCancel = Button(this, "btnCancel", tr("Reset"));
    // QDialog sends Esc and the close box to reject as well, so ShowConflict gives false for all
    // three.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* used = new QHBoxLayout;
    used->setSpacing(0);
    used->addWidget(lblHotkeyUsed, 0, Qt::AlignTop);
    used->addWidget(lblEntry, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    auto* conflict = new QVBoxLayout;
    conflict->addLayout(used);
    conflict->addWidget(lblDescription, 1);
    conflict->addLayout(buttons);

    // The panel shares the conflict controls' place and covers them; their buttons stay in
    // force under it.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without a background of its own the panel would let the conflict labels show through.
    Panel1->setAutoFillBackground(true);
    Panel1->hide();
    auto* Label1 = Label(Panel1, "Label1", tr("Path to Internet Browser:"));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumWidth(Edit1->fontMetrics().averageCharWidth() * 40);
    Label1->setBuddy(Edit1);
    auto* BitBtn1 = Button(Panel1, "BitBtn1", {});
    BitBtn1->setIcon(FolderPicture());
    BitBtn1->setIconSize({16, 16});
    BitBtn1->setAccessibleName(tr("Browse"));
    BitBtn1->setToolTip(tr("Browse"));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmHotkeyError::BitBtn1Click);
    auto* Button1 = Button(Panel1, "Button1", tr("&Save"));
    connect(Button1, &QPushButton::clicked, this, &TfrmHotkeyError::Button1Click);
    auto* Button2 = Button(Panel1, "Button2", tr("&Cancel"));
    connect(Button2, &QPushButton::clicked, this, &TfrmHotkeyError::Button2Click);
    auto* panelGrid = new QGridLayout(Panel1);
    panelGrid->addWidget(Label1, 0, 0, 1, 2);
    panelGrid->addWidget(Edit1, 1, 0);
    panelGrid->addWidget(BitBtn1, 1, 1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addWidget(Button1);
    panelButtons->addWidget(Button2);
    panelButtons->addStretch(1);
    panelGrid->addLayout(panelButtons, 2, 0, 1, 2);
    panelGrid->setColumnStretch(0, 1);

    auto* form = new QGridLayout(this);
    form->addLayout(conflict, 0, 0);
    form->addWidget(Panel1, 0, 0);
    // ShowConflict sets this same width as the minimum of a wrapped name, so the two together hold
    // the label at exactly that width.
    lblEntry->setMaximumWidth(fontMetrics().averageCharWidth() * WidestEntry);

    opnPath = new TFileDialog(this);
    opnPath->setObjectName("opnPath");
    opnPath->setAcceptMode(QFileDialog::AcceptOpen);
    opnPath->setFileMode(QFileDialog::ExistingFile);

    // Comes last because it fills Edit1, which must exist by then.
    FormCreate();
}

bool TfrmHotkeyError::ShowConflict(const QString& entry, const QString& message) {
    // A name that fits a line stays on one; a longer one wraps at the widest the dialog takes,
    // with the height it needs there (a dialog does not ask its labels' height for a width).
    const int widest = fontMetrics().averageCharWidth() * WidestEntry;
    // The name is measured in the label's bold font, the limit in the dialog's own. With an
    // average character of 7 pixels the limit is 420: a name 500 pixels wide wraps, one of 400
    // stays on a single line.
    const bool wraps = lblEntry->fontMetrics().horizontalAdvance(entry) > widest;
    lblEntry->setWordWrap(wraps);
    lblEntry->setText(wraps ? Wrappable(entry) : entry);
    // The shown text may contain zero-width spaces, so assistive tools are given the name as it
    // came in.
    lblEntry->setAccessibleName(entry);
    // The dialog is reused, so a short name must clear the minimum sizes that an earlier long one
    // left behind.
    lblEntry->setMinimumWidth(wraps ? widest : 0);
    // The height depends on the text and the wrap mode, so both are set before it is asked for.
    lblEntry->setMinimumHeight(wraps ? lblEntry->heightForWidth(widest) : 0);
    lblDescription->setText(message);
    adjustSize();
    // Set at each display, because the dialog remembers its focus from the last one.
    btnOk->setFocus();
    return exec() == QDialog::Accepted;
}

void TfrmHotkeyError::ShowBrowserPath() {
    // The saved path may have been read again since the last display.
    Edit1->setText(QString::fromStdString(FExecution.BrowserPath()));
    setWindowTitle(BrowserPathCaption());
    Panel1->show();
    adjustSize();
    Edit1->setFocus();
    // The result is not needed: Save and Cancel both end in reject, and a saved path has already
    // reached FExecution.
    exec();
}

// Runs at each display. Both roles call adjustSize before exec, so the dialog is placed with its
// new size.
void TfrmHotkeyError::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOverOwner(*this, parentWidget());
}

// The role is reset before QDialog::done ends exec, so the caller gets control back with the
// dialog already in its conflict state.
void TfrmHotkeyError::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmHotkeyError::FormCreate() {
    FExecution.ReadBrowserPath();
    Edit1->setText(QString::fromStdString(FExecution.BrowserPath()));
}

// Text typed but not saved is lost here, as Edit1 is filled again from FExecution.
void TfrmHotkeyError::FormClose() {
    Panel1->hide();
    Edit1->setText(QString::fromStdString(FExecution.BrowserPath()));
    setWindowTitle(ConflictCaption());
}

void TfrmHotkeyError::BitBtn1Click() {
    opnPath->setNameFilters({ProgramFilesFilter(), AllFilesFilter()});
    // Picks from the list set just above, so it has to follow setNameFilters.
    opnPath->selectNameFilter(AllFilesFilter());
    opnPath->selectFile({});
    if (opnPath->exec() != QDialog::Accepted)
        return;
    // The choice only goes into the edit field; nothing is stored until Button1Click.
    const QStringList chosen = opnPath->selectedFiles();
    if (!chosen.isEmpty() && !chosen.front().isEmpty())
        Edit1->setText(chosen.front());
}

// A path that could not be written is not taken as saved: the dialog stays open with it.
void TfrmHotkeyError::Button1Click() {
    const std::string path = Edit1->text().toStdString();
    // Written first and taken over second, so a failed write leaves the path in FExecution as it
    // was and the typed text in the field for another try.
    if (const TOutcome written = FExecution.WriteBrowserPath(path); !written.Ok) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(written.Error));
        return;
    }
    // Must come before reject, because FormClose copies the path from FExecution back into Edit1.
    FExecution.SetBrowserPath(path);
    reject();
}

void TfrmHotkeyError::Button2Click() {
    reject();
}
