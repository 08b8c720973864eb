#include "frmabout.h"

#include "aboutpicture.h"
#include "lbllink.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor Teal(0, 128, 128);

QFrame* Panel(QWidget* parent, const char* name, QRect geometry, const QColor& color) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QPalette colored = panel->palette();
    colored.setColor(QPalette::Window, color);
    panel->setPalette(colored);
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

void SetLook(QWidget* widget, const QColor& color, int pointSize, bool bold = false) {
    QPalette colored = widget->palette();
    colored.setColor(QPalette::WindowText, color);
    widget->setPalette(colored);
    QFont font = widget->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    widget->setFont(font);
}

// A label that takes the size of its text, keeping its place.
void AutoSize(QLabel* label, QPoint topLeft) {
    label->adjustSize();
    label->move(topLeft);
}

} // namespace

TfrmAbout::TfrmAbout(TProgramLauncher& launcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setWindowTitle("About Win Quorvane v1.3");
    setModal(true);
    setFixedSize(304, 192);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    setFont(font);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    auto* pnlAbout = Panel(this, "pnlAbout", {8, 8, 113, 121}, Qt::black);
    pnlAbout->setLineWidth(2);
    auto* Panel2 = Panel(this, "Panel2", {16, 16, 97, 105}, Qt::yellow);
    auto* Image1 = new QLabel(Panel2);
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 8, 81, 97);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(AboutPicture()));

    btnOk = new QPushButton("&OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setGeometry(8, 132, 113, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAbout::btnOkClick);

    auto* Panel1 =
        Panel(this, "Panel1", {128, 8, 169, 177}, QApplication::palette().color(QPalette::Button));
    auto* lblProductName = Label(Panel1, "lblProductName", {16, 12, 145, 13}, "Win Quorvane v1.3");
    SetLook(lblProductName, Teal, 8, true);
    auto* lblCopyright = Label(Panel1, "lblCopyright", {16, 36, 145, 13}, "December 2026, GPL v3+");
    lblCopyright->setToolTip("Free software under the GNU General Public License, version 3 or "
                             "later, with no warranty");
    SetLook(lblCopyright, Qt::black, 8);
    auto* Label1 = Label(Panel1, "Label1", {16, 56, 145, 16}, "Quorvane project");
    SetLook(Label1, Teal, 10);
    auto* Label2 = new QLabel("Please visit:", Panel1);
    Label2->setObjectName("Label2");
    AutoSize(Label2, {56, 88});

    lblLink1 = new TlblLink(launcher, Panel1);
    lblLink1->setObjectName("lblLink1");
    lblLink1->SetLink(TJenis::http);
    lblLink1->setText("http://quorvane.test");
    AutoSize(lblLink1, {16, 112});
    lblLink2 = new TlblLink(launcher, Panel1);
    lblLink2->setObjectName("lblLink2");
    lblLink2->SetLink(TJenis::email);
    lblLink2->setText("hi@quorvane.test");
    AutoSize(lblLink2, {30, 144});
}

// Without a cancel button the box stays open on Esc.
void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* desktop = screen()) {
        QRect centred = frameGeometry();
        centred.moveCenter(desktop->geometry().center());
        move(centred.topLeft());
    }
}

void TfrmAbout::btnOkClick() {
    accept();
}
