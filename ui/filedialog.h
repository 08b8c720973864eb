// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>

// Qt's own open-file dialog, which leaves no completer popup behind: Qt 6.4 keeps the file name
// box's completion list on screen when Enter in the box ends the dialog, and the list then
// takes the next key meant for the window below.
class TFileDialog : public QFileDialog {
    Q_OBJECT

public:
    using QFileDialog::QFileDialog;

    void done(int result) override;
};
