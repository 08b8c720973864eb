// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A name the entries store (an action, an Exit Windows option, the active flag "Yes"/"No") as
// the user's language shows it. The entries, their file and the TSV keep the English name;
// any other text is shown as it is.
QString ShownName(const QString& stored);
