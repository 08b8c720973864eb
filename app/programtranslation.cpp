// SPDX-License-Identifier: GPL-3.0-or-later
#include "programtranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Where qt_add_translations puts the program's .qm files.
const QString ProgramTranslations = QStringLiteral(":/i18n");

// Loads the first file named name_locale that fits the system's language list. The translator
// starts as a child of the application, which frees it at exit; one that loaded nothing is deleted
// at once.
void Install(QCoreApplication& application, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale::system(), name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallProgramTranslation(QCoreApplication& application) {
    Install(application, QStringLiteral("quorvane"), ProgramTranslations);
    Install(application, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

std::string CommandLineText(const char* source, std::initializer_list<QString> arguments) {
    QString text = QCoreApplication::translate("quorvane", source);
    // Each arg() call fills the lowest-numbered marker still in the text, so the arguments must
    // come in marker order: of three, the first goes to %1, the next to %2, the last to %3.
    for (const QString& argument : arguments)
        text = text.arg(argument);
    return text.toStdString();
}

std::string DamagedFileWarning(const std::string& fileName, std::size_t offset,
                               const std::string& error) {
    // QT_TRANSLATE_NOOP only marks the literal for extraction; the lookup happens in
    // CommandLineText, under the same context.
    return CommandLineText(
        QT_TRANSLATE_NOOP("quorvane", "warning: %1 is damaged: reading stopped at byte %2 (%3)"),
        {QString::fromStdString(fileName), QString::number(offset), QString::fromStdString(error)});
}
