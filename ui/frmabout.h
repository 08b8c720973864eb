// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TProgramLauncher;
class TlblLink;

// The about box: product, release, credits and two links. Modal; Enter and the close box close
// it, Esc does not.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(TProgramLauncher& launcher, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();

    QPushButton* btnOk;
    TlblLink* lblLink1;
    TlblLink* lblLink2;
};
