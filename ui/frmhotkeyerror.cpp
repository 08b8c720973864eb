#include "frmhotkeyerror.h"

#include "commandexecution.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace {

const QString ConflictCaption = "Hotkey combination error";
const QString BrowserPathCaption = "Preview";
// Linux programs carry no extension, so every file is offered first.
const QString ProgramFilesFilter = "Program Files (*.exe *.com)";
const QString AllFilesFilter = "All Files (*)";

QLabel* Label(QWidget* parent, const char* name, const QString& text, QPoint topLeft) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->adjustSize();
    label->move(topLeft);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// An open folder: what the browse button opens.
QIcon FolderPicture() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor outline(128, 96, 0);
    painter.setPen(outline);
    painter.setBrush(QColor(255, 208, 64));
    painter.drawRect(1, 2, 5, 2);
    painter.drawRect(1, 4, 12, 9);
    painter.setBrush(QColor(255, 232, 144));
    painter.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TfrmHotkeyError::TfrmHotkeyError(TCommandExecution& execution, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FExecution(execution) {
    setObjectName("frmHotkeyError");
    setWindowTitle(ConflictCaption);
    setModal(true);
    setFixedSize(348, 99);
    move(179, 179);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    setFont(font);

    auto* lblHotkeyUsed = Label(this, "lblHotkeyUsed", "This hotkey combination is in use by ", {});
    lblHotkeyUsed->setGeometry(12, 8, 173, 13);
    lblEntry = Label(this, "lblEntry", {}, {188, 8});
    QPalette red = lblEntry->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblEntry->setPalette(red);
    QFont bold = lblEntry->font();
    bold.setBold(true);
    lblEntry->setFont(bold);
    lblDescription = Label(this, "lblDescription", {}, {});
    lblDescription->setGeometry(12, 32, 333, 29);
    lblDescription->setWordWrap(true);

    btnOk = Button(this, "btnOk", "Continue", {90, 64, 75, 25});
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* btnCancel = Button(this, "btnCancel", "Reset", {186, 64, 75, 25});
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 337, 89);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true); // it covers the conflict controls
    Panel1->hide();
    Label(Panel1, "Label1", "Path to Internet Browser:", {16, 8});
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(16, 29, 281, 21);
    auto* BitBtn1 = Button(Panel1, "BitBtn1", {}, {304, 29, 25, 21});
    BitBtn1->setIcon(FolderPicture());
    BitBtn1->setIconSize({16, 16});
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmHotkeyError::BitBtn1Click);
    auto* Button1 = Button(Panel1, "Button1", "&Save", {16, 56, 75, 25});
    connect(Button1, &QPushButton::clicked, this, &TfrmHotkeyError::Button1Click);
    auto* Button2 = Button(Panel1, "Button2", "&Cancel", {104, 56, 75, 25});
    connect(Button2, &QPushButton::clicked, this, &TfrmHotkeyError::Button2Click);

    opnPath = new QFileDialog(this);
    opnPath->setObjectName("opnPath");
    opnPath->setAcceptMode(QFileDialog::AcceptOpen);
    opnPath->setFileMode(QFileDialog::ExistingFile);

    FormCreate();
}

bool TfrmHotkeyError::ShowConflict(const QString& entry, const QString& message) {
    lblEntry->setText(entry);
    lblEntry->adjustSize();
    lblDescription->setText(message);
    btnOk->setFocus();
    return exec() == QDialog::Accepted;
}

void TfrmHotkeyError::ShowBrowserPath() {
    // The saved path may have been read again since the last display.
    Edit1->setText(QString::fromStdString(FExecution.BrowserPath()));
    setWindowTitle(BrowserPathCaption);
    Panel1->show();
    Edit1->setFocus();
    exec();
}

void TfrmHotkeyError::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmHotkeyError::FormCreate() {
    FExecution.ReadBrowserPath();
    Edit1->setText(QString::fromStdString(FExecution.BrowserPath()));
}

void TfrmHotkeyError::FormClose() {
    Panel1->hide();
    Edit1->setText(QString::fromStdString(FExecution.BrowserPath()));
    setWindowTitle(ConflictCaption);
}

void TfrmHotkeyError::BitBtn1Click() {
    opnPath->setNameFilters({ProgramFilesFilter, AllFilesFilter});
    opnPath->selectNameFilter(AllFilesFilter);
    opnPath->selectFile({});
    if (opnPath->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = opnPath->selectedFiles();
    if (!chosen.isEmpty() && !chosen.front().isEmpty())
        Edit1->setText(chosen.front());
}

// A path that could not be written is not taken as saved: the dialog stays open with it.
void TfrmHotkeyError::Button1Click() {
    const std::string path = Edit1->text().toStdString();
    if (const TFileResult written = FExecution.WriteBrowserPath(path); !written.Ok) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(written.Error));
        return;
    }
    FExecution.SetBrowserPath(path);
    reject();
}

void TfrmHotkeyError::Button2Click() {
    reject();
}
