// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyentry.h"
#include "valuestream.h"

#include <string>
#include <string_view>

// What follows the action code in a record: exactly codes 0 and 1 carry a text and exactly code
// 2 an exit option index; every other code, negative ones included, carries nothing.
enum class TTargetKind { None, Text, ExitOption };
TTargetKind TargetKindOf(int actionCode);

// One entry record as the definition file holds it: codes and indexes where the entry has
// names. The texts are views into the bytes read or the entry written.
struct TEntryRecord {
    std::string_view Description;
    int ActionCode = -1;
    std::string_view Target; // TTargetKind::Text only
    int ExitOption = -1;     // TTargetKind::ExitOption only
    THotKeyModifiers Modifiers = 0;
    int KeyIndex = -1;
    bool Active = false;
};

// Throws EReadError at the first value that fails. The fields read before it are set, the hot
// key's five values all or none, so a record cut short keeps only what was read of it.
void ReadEntryRecord(TValueReader& reader, TEntryRecord& record);
void WriteEntryRecord(TValueWriter& writer, const TEntryRecord& record);

// The record saving stores for an entry: names looked up, -1 for a name that is not in its table.
TEntryRecord RecordOf(const THotKeyEntry& entry);
// Names for the record's codes, empty text for one outside its table.
void FillEntry(const TEntryRecord& record, THotKeyEntry& entry);

// The hot key text of the record's modifiers and key name.
std::string HotKeyTextOf(const TEntryRecord& record);
