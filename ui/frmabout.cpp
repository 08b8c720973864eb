// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "aboutpicture.h"
#include "lbllink.h"
#include "readablecolor.h"
#include "windowplacement.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a fixed-size about box in code: a framed picture with the OK button below it on the left,
// and a panel of texts and links on the right. Small helpers make the panels and labels, and
// SetLook then adapts a label's inherited palette and font. The constructor does all the building;
// afterwards the window only filters Esc, places itself when shown and accepts on OK.
const QColor Teal(0, 128, 128);

QFrame* Panel(QWidget* parent, const char* name, const QColor& color) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QPalette colored = panel->palette();
    colored.setColor(QPalette::Window, color);
    panel->setPalette(colored);
    // Without this the panel would draw only its border and the parent's background would show
    // through.
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The design's colour where it reads on the label's background, else a readable one near it.
void SetLook(QLabel* label, const QColor& color, int pointSize, bool bold = false) {
    label->setPalette(ReadablePalette(label->palette(), color));
    QFont font = label->font();
    // Sizes are relative to a base of 8, so they follow the user's font: with a 9-point font, a
    // pointSize of 10 gives 9 * 10 / 8 = 11.25, and 8 leaves the font as it is.
    font.setPointSizeF(font.pointSizeF() * pointSize / 8);
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

TfrmAbout::TfrmAbout(TProgramLauncher& launcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setWindowTitle(tr("About Win Quorvane v1.3"));
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // The yellow picture panel lies inside the black frame; both are the form's own.
    auto* pnlAbout = Panel(this, "pnlAbout", Qt::black);
    pnlAbout->setLineWidth(2);
    pnlAbout->setMinimumSize(113, 121);
    auto* Panel2 = Panel(this, "Panel2", Qt::yellow);
    auto* Image1 = new QLabel(Panel2);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(AboutPicture()));
    auto* picture = new QVBoxLayout(Panel2);
    picture->setContentsMargins(7, 7, 7, 7);
    picture->addWidget(Image1, 0, Qt::AlignCenter);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(8, 8, 8, 8);
    inset->addWidget(Panel2);

    btnOk = new QPushButton(tr("&OK"), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAbout::btnOkClick);

    // The labels and links made under Panel1 inherit this background instead of the form's black.
    auto* Panel1 = Panel(this, "Panel1", QApplication::palette().color(QPalette::Button));
    Panel1->setMinimumSize(169, 177);
    auto* lblProductName = Label(Panel1, "lblProductName", tr("Win Quorvane v1.3"));
    SetLook(lblProductName, Teal, 8, true);
    auto* lblCopyright = Label(Panel1, "lblCopyright", tr("December 2026, GPL v3+"));
    lblCopyright->setToolTip(tr("Free software under the GNU General Public License, version 3 "
                                "or later, with no warranty"));
    SetLook(lblCopyright, Qt::black, 8);
    auto* Label1 = Label(Panel1, "Label1", tr("Quorvane project"));
    SetLook(Label1, Teal, 10);
    // Without SetLook this label keeps the font and text colour it inherits.
    auto* Label2 = Label(Panel1, "Label2", tr("Please visit:"));

    lblLink1 = new TlblLink(launcher, Panel1);
    lblLink1->setObjectName("lblLink1");
    lblLink1->SetLink(TJenis::http);
    lblLink1->setText("http://quorvane.test");
    lblLink2 = new TlblLink(launcher, Panel1);
    lblLink2->setObjectName("lblLink2");
    lblLink2->SetLink(TJenis::email);
    lblLink2->setText("hi@quorvane.test");

    // The design's gaps between the texts, whatever their heights.
    auto* texts = new QVBoxLayout(Panel1);
    texts->setContentsMargins(4, 11, 4, 4);
    texts->setSpacing(0);
    const std::pair<QWidget*, int> rows[] = {{lblProductName, 11}, {lblCopyright, 7},
                                             {Label1, 16},         {Label2, 11},
                                             {lblLink1, 16},       {lblLink2, 0}};
    // Each number is the gap below its text. The layout's own spacing is 0, so nothing is added to
    // it.
    for (const auto& [text, gap] : rows) {
        texts->addWidget(text, 0, Qt::AlignHCenter);
        texts->addSpacing(gap);
    }
    texts->addStretch(1);

    auto* form = new QGridLayout(this);
    form->setContentsMargins(8, 8, 7, 7);
    form->setHorizontalSpacing(7);
    form->setVerticalSpacing(3);
    form->addWidget(pnlAbout, 0, 0);
    // Shares cell 0,0 with pnlAbout. Panel2 was created later and so lies on top, 8 pixels in from
    // each edge of the cell.
    form->addLayout(inset, 0, 0);
    form->addWidget(btnOk, 1, 0);
    form->addWidget(Panel1, 0, 1, 3, 1);
    // Row 2 holds nothing but the end of Panel1's span. It takes the spare height, so the button
    // stays right under the picture.
    form->setRowStretch(2, 1);
    // A fixed dialog frame, as large as its texts need.
    form->setSizeConstraint(QLayout::SetFixedSize);
}

// Without a cancel button the box stays open on Esc.
void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // Accepting the event without calling the base class keeps QDialog from rejecting the box.
    // Other keys, Enter among them, still reach it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at each show, so a box that is shown again is placed again.
    CentreOverOwner(*this, parentWidget());
}

void TfrmAbout::btnOkClick() {
    accept();
}
