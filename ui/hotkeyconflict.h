// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyentry.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;
class TSysHotKey;
class TfrmHotkeyError;

// The two questions the conflict check puts to the user.
class THotKeyConflictPrompter {
public:
    virtual ~THotKeyConflictPrompter() = default;
    // Another active entry holds the combination: true to keep it anyway ("Continue").
    virtual bool ConfirmConflict(const std::string& entry, const std::string& message) = 0;
    // The desktop refused the combination.
    virtual void ReportRefused() = 0;
};

// Asks with the conflict dialog and a message box owned by the editor window.
class THotKeyConflictDialogs : public THotKeyConflictPrompter {
public:
    THotKeyConflictDialogs(TfrmHotkeyError& form, QWidget* owner);

    bool ConfirmConflict(const std::string& entry, const std::string& message) override;
    void ReportRefused() override;

private:
    TfrmHotkeyError& FForm;
    QWidget* FOwner;
};

// True when the hot key text may be stored for the entry at currentRow: it names no key; or no
// other active row has it, or the user continues anyway; or, without such a row, it is the
// entry's own or the desktop lets the registrar take it. The probe leaves the registrar as it
// was.
bool CheckHotKey(std::string_view text, const std::vector<THotKeyEntry>& rows, int currentRow,
                 TSysHotKey& registrar, THotKeyConflictPrompter& prompter);
