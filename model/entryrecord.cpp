// SPDX-License-Identifier: GPL-3.0-or-later
#include "entryrecord.h"

// Converts one entry between stream values, a record of codes and an entry of names. Saving runs
// RecordOf and then WriteEntryRecord; loading runs ReadEntryRecord and then FillEntry. All four
// ask TargetKindOf what follows the action code, so a changed answer there changes the file layout
// for reader and writer alike.
TTargetKind TargetKindOf(int actionCode) {
    switch (actionCode) {
    case static_cast<int>(THotKeyAction::haExecuteProgram):
    case static_cast<int>(THotKeyAction::haPlayMultimedia):
        return TTargetKind::Text;
    case static_cast<int>(THotKeyAction::haExitWindows):
        return TTargetKind::ExitOption;
    default:
        return TTargetKind::None;
    }
}

void ReadEntryRecord(TValueReader& reader, TEntryRecord& record) {
    record.Description = reader.ReadStringView();
    record.ActionCode = reader.ReadInteger();
    switch (TargetKindOf(record.ActionCode)) {
    case TTargetKind::Text:
        record.Target = reader.ReadStringView();
        break;
    case TTargetKind::ExitOption:
        record.ExitOption = reader.ReadInteger();
        break;
    case TTargetKind::None:
        break;
    }
    // Collected in a local until the key index is read too: if the third flag throws, the record
    // keeps Modifiers 0 instead of half a combination.
    THotKeyModifiers modifiers = 0;
    for (const auto modifier : {hmCtrl, hmAlt, hmShift, hmWin})
        if (reader.ReadBoolean())
            modifiers |= modifier;
    const int keyIndex = reader.ReadInteger();
    record.Modifiers = modifiers;
    record.KeyIndex = keyIndex;
    record.Active = reader.ReadBoolean();
}

void WriteEntryRecord(TValueWriter& writer, const TEntryRecord& record) {
    writer.WriteString(record.Description);
    writer.WriteInteger(record.ActionCode);
    switch (TargetKindOf(record.ActionCode)) {
    case TTargetKind::Text:
        writer.WriteString(record.Target);
        break;
    case TTargetKind::ExitOption:
        writer.WriteInteger(record.ExitOption);
        break;
    case TTargetKind::None:
        break;
    }
    // One boolean per modifier in text order, not bit order; ReadEntryRecord must walk the same
    // list or the flags change meaning.
    for (const auto modifier : {hmCtrl, hmAlt, hmShift, hmWin})
        writer.WriteBoolean(record.Modifiers & modifier);
    writer.WriteInteger(record.KeyIndex);
    writer.WriteBoolean(record.Active);
}

// The record's texts point into the entry, which must stay alive and unchanged while the record is
// used.
TEntryRecord RecordOf(const THotKeyEntry& entry) {
    TEntryRecord record;
    record.Description = entry.Description;
    record.ActionCode = ActionCodeOf(entry.Action);
    switch (TargetKindOf(record.ActionCode)) {
    case TTargetKind::Text:
        record.Target = entry.Target;
        break;
    case TTargetKind::ExitOption:
        record.ExitOption = ExitOptionIndexOf(entry.Target);
        break;
    case TTargetKind::None:
        break;
    }
    // "Ctrl+Alt+N" gives hmCtrl | hmAlt = 2 + 4 = 6, and "N" is looked up as the key name.
    record.Modifiers = GetHotKeyModifiers(entry.Hotkey);
    record.KeyIndex = KeyIndexOf(GetHotKeyKeyName(entry.Hotkey));
    record.Active = IsActiveText(entry.Active);
    return record;
}

// A code outside the table, such as 9, becomes an empty action with no target; RecordOf turns that
// into -1, so the number itself is not kept.
void FillEntry(const TEntryRecord& record, THotKeyEntry& entry) {
    entry.Description.assign(record.Description);
    entry.Action.assign(ActionNameOf(record.ActionCode));
    switch (TargetKindOf(record.ActionCode)) {
    case TTargetKind::Text:
        entry.Target.assign(record.Target);
        break;
    case TTargetKind::ExitOption:
        entry.Target.assign(ExitOptionNameOf(record.ExitOption));
        break;
    case TTargetKind::None:
        entry.Target.clear();
        break;
    }
    entry.Hotkey = HotKeyTextOf(record);
    entry.Active.assign(ActiveText(record.Active));
}

// A key index outside the table leaves a trailing "+": Modifiers 2 with KeyIndex -1 give "Ctrl+",
// from which RecordOf gets the same two values back.
std::string HotKeyTextOf(const TEntryRecord& record) {
    const THotKeyModifiers m = record.Modifiers;
    return FormatHotKeyText(m & hmCtrl, m & hmAlt, m & hmShift, m & hmWin,
                            KeyNameOf(record.KeyIndex));
}
