// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <initializer_list>
#include <string>

class QCoreApplication;

// Installs the program's texts and Qt's own in the user's language (LANGUAGE first, then the
// locale), owned by the application. Without a translation the texts stay English.
void InstallProgramTranslation(QCoreApplication& application);

// A command-line text (of the context "quorvane") in the user's language, its %1, %2, ...
// replaced by the arguments, as UTF-8 for the terminal.
std::string CommandLineText(const char* source, std::initializer_list<QString> arguments = {});

// The warning about a definition file that could be read only up to a byte.
std::string DamagedFileWarning(const std::string& fileName, std::size_t offset,
                               const std::string& error);
