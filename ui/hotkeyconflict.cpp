// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeyconflict.h"

#include "frmhotkeyerror.h"
#include "storedtext.h"
#include "syshotkey.h"

#include <QMessageBox>
#include <QString>

namespace {

std::string MessageNaming(const std::string& description) {
    return TfrmHotkeyError::tr("If you continue the hotkey combination for '%1' will not work.")
        .arg(StoredText(description))
        .toStdString();
}

} // namespace

THotKeyConflictDialogs::THotKeyConflictDialogs(TfrmHotkeyError& form, QWidget* owner)
    : FForm(form), FOwner(owner) {}

bool THotKeyConflictDialogs::ConfirmConflict(const std::string& entry, const std::string& message) {
    return FForm.ShowConflict(StoredText(entry), StoredText(message));
}

void THotKeyConflictDialogs::ReportRefused() {
    QMessageBox box(
        QMessageBox::Information, TfrmHotkeyError::tr("Hotkey combination error"),
        TfrmHotkeyError::tr("This hotkey combination is in use by another application."),
        QMessageBox::Ok, FOwner);
    box.exec();
}

bool CheckHotKey(std::string_view text, const std::vector<THotKeyEntry>& rows, int currentRow,
                 TSysHotKey& registrar, THotKeyConflictPrompter& prompter) {
    // A combination without a key never fires, so it takes nothing from anyone.
    if (GetHotKeyKeyCode(text) == 0)
        return true;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const THotKeyEntry& other = rows[row];
        if (row == currentRow || other.Hotkey != text || other.Active != ActiveYes)
            continue;
        // Activation registers in row order, and the desktop gives a combination to the
        // first that asks: the later of the two is the one that will not work.
        const THotKeyEntry& loser = row > currentRow || currentRow >= static_cast<int>(rows.size())
                                        ? other
                                        : rows[currentRow];
        return prompter.ConfirmConflict(other.Description, MessageNaming(loser.Description));
    }

    // Right after an apply the registrar holds the entry's own combination: that is no clash.
    const bool ownRow = currentRow >= 0 && currentRow < static_cast<int>(rows.size());
    if (ownRow && rows[currentRow].Hotkey == text)
        return true;

    const TSysHotKeyItem probe = registrar.AddEntry(
        static_cast<std::uint8_t>(GetHotKeyKeyCode(text)), GetHotKeyModifiers(text));
    if (!probe.Registered)
        prompter.ReportRefused();
    registrar.DeleteEntry(registrar.EntryCount() - 1);
    return probe.Registered;
}
