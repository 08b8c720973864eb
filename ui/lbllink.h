// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QString>

class TProgramLauncher;

enum class TJenis { http = 0, email = 1 };

// A label whose caption is an address, opened through the desktop when pressed.
class TlblLink : public QLabel {
    Q_OBJECT

public:
    TlblLink(TProgramLauncher& launcher, QWidget* parent = nullptr);

    TJenis Link() const { return FLink; }
    void SetLink(TJenis value);
    // Always the fixed credit text; assignments are accepted and ignored.
    QString Author() const;
    void SetAuthor(const QString& value);
    // What a press opens: the caption, or a mail address as a "mailto:" address.
    QString Address() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetFontColor(QPalette::ColorRole role);

    TProgramLauncher& FLauncher;
    TJenis FLink = TJenis::http;
};
