// SPDX-License-Identifier: GPL-3.0-or-later
#include "browseedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <array>

namespace {

// One axis-aligned stretch of a polyline: from a up to, not including, b, as GDI draws lines.
void Segment(QPainter& painter, QPoint a, QPoint b, const QColor& colour) {
    // An empty stretch has no direction: step would be (0, 0) and the end pixel would be painted.
    if (a == b)
        return;
    // Each difference of comparisons is -1, 0 or 1. From (0, 9) to (0, 0) step is (0, -1) and last
    // is (0, 1), so rows 1 to 9 are filled.
    const QPoint step((b.x() > a.x()) - (b.x() < a.x()), (b.y() > a.y()) - (b.y() < a.y()));
    const QPoint last = b - step;
    painter.fillRect(QRect(QPoint(std::min(a.x(), last.x()), std::min(a.y(), last.y())),
                           QPoint(std::max(a.x(), last.x()), std::max(a.y(), last.y()))),
                     colour);
}

// The first stretch leaves out the corner pixel and the second starts on it, so just the final
// point stays unpainted.
void Polyline(QPainter& painter, const std::array<QPoint, 3>& points, const QColor& colour) {
    Segment(painter, points[0], points[1], colour);
    Segment(painter, points[1], points[2], colour);
}

} // namespace

TBrowseButton::TBrowseButton(TBrowseEdit& edit) : QAbstractButton(&edit), FEdit(edit) {
    setObjectName("BrowseButton");
    // Without a cursor of its own the button would inherit the edit's text cursor.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Browse"));
    setToolTip(tr("Browse"));
    connect(this, &QAbstractButton::clicked, &FEdit, &TBrowseEdit::Browse);
}

void TBrowseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // System colours do not change with the state; the disabled look is the dots' own.
    const QPalette& colours = palette();
    const auto colour = [&](QPalette::ColorRole role) {
        return colours.color(QPalette::Active, role);
    };
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), colour(QPalette::Button));
    int x0;
    int y;
    if (isDown()) {
        const QColor shadow = colour(QPalette::Dark);
        painter.fillRect(0, 0, w, 1, shadow);
        painter.fillRect(0, h - 1, w, 1, shadow);
        painter.fillRect(0, 0, 1, h, shadow);
        painter.fillRect(w - 1, 0, 1, h, shadow);
        // Pressed, the dots sit one pixel further right and down than in the raised look.
        x0 = 5;
        y = h - 4;
    } else {
        Polyline(painter, {{{0, h - 1}, {0, 0}, {w - 1, 0}}}, colour(QPalette::Midlight));
        Polyline(painter, {{{1, h - 1}, {1, 1}, {w - 1, 1}}}, colour(QPalette::Light));
        // Drawn after the light lines, so it takes over the bottom left corner pixel. The end at y
        // = -1 is left out, which paints the right column up to row 0.
        Polyline(painter, {{{0, h - 1}, {w - 1, h - 1}, {w - 1, -1}}}, colour(QPalette::Shadow));
        Polyline(painter, {{{1, h - 2}, {w - 2, h - 2}, {w - 2, 0}}}, colour(QPalette::Dark));
        x0 = 4;
        y = h - 5;
    }
    const bool enabled = FEdit.isEnabled();
    for (int k = 0; k < 3; ++k) {
        // With x0 = 4 the dots fall on columns 4, 7 and 10.
        const int x = x0 + 3 * k;
        painter.fillRect(x, y, 1, 1, colour(enabled ? QPalette::ButtonText : QPalette::Dark));
        if (!enabled)
            painter.fillRect(x + 1, y + 1, 1, 1, colour(QPalette::Light));
    }
}

// The button itself accepts no focus, so a press passes it to the edit.
void TBrowseButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    if (FEdit.isVisible() && FEdit.isEnabled())
        FEdit.setFocus(Qt::MouseFocusReason);
}

TBrowseEdit::TBrowseEdit(QWidget* parent) : QLineEdit(parent), FButton(new TBrowseButton(*this)) {
    PlaceButton();
}

void TBrowseEdit::Browse() {
    // The dialog runs its own event loop and may be destroyed in it. FDialog is then null, hence
    // the second test before the files are read.
    if (!FDialog || FDialog->exec() != QDialog::Accepted || !FDialog)
        return;
    const QStringList chosen = FDialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    // Setting the text would clear the undo history and move the cursor, so an unchanged name is
    // left alone.
    if (chosen.front() != text())
        setText(chosen.front());
    if (FAutoSelect)
        selectAll();
}

void TBrowseEdit::Beep() {
    QApplication::beep();
}

void TBrowseEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

// The button takes a 16-pixel strip of the client area, inside the frame; the text is laid out
// and scrolled left of it.
void TBrowseEdit::PlaceButton() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = option.lineWidth;
    const QRect client = rect().adjusted(frame, frame, -frame, -frame);
    // right() is the last column inside, hence the + 1: a client area of columns 2 to 97 puts the
    // button at 98 - 16 = 82.
    FButton->setGeometry(client.right() + 1 - TBrowseButton::ButtonWidth, client.top(),
                         TBrowseButton::ButtonWidth, client.height());
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Reserves just the overlap of text area and button: contents ending at column 95 and a button
    // at 82 give 14. Contents that end left of the button give 0.
    const int right = std::max(0, contents.right() + 1 - FButton->x());
    if (textMargins().right() != right)
        setTextMargins(0, 0, right, 0);
}

void TBrowseEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Beep();
        emit KeyPressed(QChar('\r'));
        // A line edit inserts no line break; a dialog still gets the key for its default button.
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Runs before the base class edits the text, so receivers still see the old text. Keys that
    // carry no text, such as the arrows, emit nothing.
    for (const QChar typed : event->text())
        emit KeyPressed(typed);
    QLineEdit::keyPressEvent(event);
}

void TBrowseEdit::focusInEvent(QFocusEvent* event) {
    // Remembered because the base class may select everything on keyboard focus. Only a selection
    // made by that call is undone; one that existed before stays.
    const bool selected = hasSelectedText();
    QLineEdit::focusInEvent(event);
    if (!FAutoSelect && !selected && hasSelectedText())
        deselect();
}

void TBrowseEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        FButton->update();
    else if (event->type() == QEvent::StyleChange)
        PlaceButton();
}
