// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownnames.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// The stored names, as the model's tables spell them, for the translators.
constexpr const char* StoredNames[] = {
    QT_TRANSLATE_NOOP("TShownNames", "Execute Program"),
    QT_TRANSLATE_NOOP("TShownNames", "Play Multimedia or Internet"),
    QT_TRANSLATE_NOOP("TShownNames", "Exit Windows"),
    QT_TRANSLATE_NOOP("TShownNames", "Display Quorvane Editor"),
    QT_TRANSLATE_NOOP("TShownNames", "Display About Box"),
    QT_TRANSLATE_NOOP("TShownNames", "Quorvane Help"),
    QT_TRANSLATE_NOOP("TShownNames", "Empty Recycle Bin"),
    QT_TRANSLATE_NOOP("TShownNames", "Clear Recent Docs"),
    QT_TRANSLATE_NOOP("TShownNames", "Shutdown"),
    QT_TRANSLATE_NOOP("TShownNames", "Log off"),
    QT_TRANSLATE_NOOP("TShownNames", "Reboot"),
    QT_TRANSLATE_NOOP("TShownNames", "Yes"),
    QT_TRANSLATE_NOOP("TShownNames", "No"),
};

} // namespace

// Matches the whole text, case included. The translation is looked up at each call, so it follows
// whatever translators are installed at that moment.
QString ShownName(const QString& stored) {
    for (const char* name : StoredNames)
        if (stored == QLatin1String(name))
            return QCoreApplication::translate("TShownNames", name);
    // Text outside the table, such as "yes" in lower case, comes back unchanged, so callers can
    // pass any string without testing it first. A new stored name stays in English until it is
    // added to the table.
    return stored;
}
