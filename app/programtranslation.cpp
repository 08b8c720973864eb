#include "programtranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Where qt_add_translations puts the program's .qm files.
const QString ProgramTranslations = QStringLiteral(":/i18n");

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

std::string CommandLineText(const char* source) {
    return QCoreApplication::translate("quorvane", source).toStdString();
}
