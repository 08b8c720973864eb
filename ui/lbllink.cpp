// SPDX-License-Identifier: GPL-3.0-or-later
#include "lbllink.h"

#include "logcategory.h"
#include "programlauncher.h"
#include "readablecolor.h"

#include <QApplication>

#include <QMouseEvent>

QUORVANE_LOGGING_CATEGORY(lcLink, "quorvane.link")

namespace {

const QString AuthorCredit = QStringLiteral("Quorvane project");
const QString DefaultAddress = QStringLiteral("http://quorvane.test");
const QString MailScheme = QStringLiteral("mailto:");

} // namespace

TlblLink::TlblLink(TProgramLauncher& launcher, QWidget* parent)
    : QLabel(parent), FLauncher(launcher) {
    SetFontColor(QPalette::Link);
    QFont underlined = font();
    underlined.setPointSizeF(underlined.pointSizeF() * 10 / 8);
    underlined.setUnderline(true);
    setFont(underlined);
    setText(DefaultAddress);
    setCursor(Qt::PointingHandCursor);
}

void TlblLink::SetLink(TJenis value) {
    if (value == FLink)
        return;
    FLink = value;
    update();
}

QString TlblLink::Author() const {
    return AuthorCredit;
}

void TlblLink::SetAuthor(const QString&) {}

QString TlblLink::Address() const {
    // A caption that already is a mailto: address would otherwise open "mailto:mailto:...",
    // which no mail program takes as the address shown.
    if (FLink == TJenis::email && !text().startsWith(MailScheme, Qt::CaseInsensitive))
        return MailScheme + text();
    return text();
}

void TlblLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    SetFontColor(QPalette::LinkVisited);
}

void TlblLink::leaveEvent(QEvent* event) {
    SetFontColor(QPalette::Link);
    QLabel::leaveEvent(event);
}

// The left button opens on the press, so a release outside the label still counts, and neither
// the press nor the release goes on to the parent as a mouse-down or a click.
void TlblLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    const QString address = Address();
    if (const auto opened = FLauncher.OpenDocument(address.toStdString()); !opened.Ok)
        qCWarning(lcLink).noquote() << "cannot open" << address << ":" << opened.Error.c_str();
}

void TlblLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

// The application's link colours, kept readable on whatever the label stands on.
void TlblLink::SetFontColor(QPalette::ColorRole role) {
    setPalette(ReadablePalette(palette(), QApplication::palette().color(role)));
}
