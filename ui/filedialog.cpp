// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedialog.h"

#include <QAbstractItemView>
#include <QCompleter>

// Ends the dialog through the base class, then hides each completer popup under it that is still
// visible.
void TFileDialog::done(int result) {
    QFileDialog::done(result);
    for (const QCompleter* completer : findChildren<QCompleter*>())
        if (QAbstractItemView* popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
}
