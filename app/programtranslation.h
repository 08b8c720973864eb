#pragma once

#include <QString>

#include <string>

class QCoreApplication;

// Installs the program's texts and Qt's own in the user's language (LANGUAGE first, then the
// locale), owned by the application. Without a translation the texts stay English.
void InstallProgramTranslation(QCoreApplication& application);

// A command-line text in the user's language, as UTF-8 for the terminal.
std::string CommandLineText(const char* source);
