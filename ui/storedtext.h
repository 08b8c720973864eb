// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

// The text of a string from the definition file: UTF-8, or, where the bytes are not UTF-8,
// Windows-1252, the code page of files written on Windows.
QString StoredText(std::string_view bytes);
