// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TCommandExecution;

// The conflict dialog, which doubles as the browser path dialog: made once, hidden between
// displays, always modal. Every close returns it to the conflict role with the saved path.
class TfrmHotkeyError : public QDialog {
    Q_OBJECT

public:
    explicit TfrmHotkeyError(TCommandExecution& execution, QWidget* parent = nullptr);

    // Names the entry that holds the combination; true for "Continue", false for "Reset", Esc
    // and the close box.
    bool ShowConflict(const QString& entry, const QString& message);
    // The browser path role: the path panel over the conflict controls.
    void ShowBrowserPath();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void BitBtn1Click();
    void Button1Click();
    void Button2Click();

    TCommandExecution& FExecution;
    QLabel* lblEntry;
    QLabel* lblDescription;
    QPushButton* btnOk;
    QFrame* Panel1;
    QLineEdit* Edit1;
    QFileDialog* opnPath;
};
