// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyentry.h"

#include <string>
#include <string_view>
#include <vector>

// Entries as tab-separated text: a caption line, then one line per entry with Description,
// Action, Target, Hotkey and Active. TAB, newline, carriage
// return and backslash in a field are \t, \n, \r and \\.
inline constexpr std::string_view EntryTsvCaptions = "Description\tAction\tTarget\tHotkey\tActive";

// Appends one field with those four characters escaped.
void AppendTsvField(std::string& out, std::string_view field);

std::string FormatEntriesTsv(const std::vector<THotKeyEntry>& entries);

// Checks every line as the definition file would store it, so nothing is silently lost: false
// with a message naming the line on the first error, and then entries is left untouched.
bool ParseEntriesTsv(std::string_view text, std::vector<THotKeyEntry>& entries, std::string& error);
