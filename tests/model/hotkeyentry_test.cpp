// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeyentry.h"
#include "sessionmanager.h"

#include <gtest/gtest.h>

#include <set>

// Checks the key, action and exit option tables, and the hot key text built from them. A key has
// three separate numbers: its table index, which the definition file stores, the registrar's key
// code and the virtual key. Formatting joins modifier words and a key name with '+'; the reading
// functions take such text apart and look the name up to get the key code.
TEST(KeyNameTable, RowsKeepTheirIndexCodeAndVirtualKey) {
    struct Row {
        const char* name;
        int index;
        int code;
        int vk;
    };
    // Index and code drift apart wherever codes are skipped: "Num +" is index 65 and code 71,
    // while "Num -" is index 66 but code 73. Moving a row would change the meaning of saved files,
    // since they hold the index.
    const Row rows[] = {
        {"Backspace", 0, 2, 8}, {"Return", 2, 5, 13},      {"Escape", 5, 8, 27},
        {"Home", 9, 13, 36},    {"End", 10, 12, 35},       {"PrintScreen", 15, 20, 44},
        {"Delete", 17, 22, 46}, {"0", 18, 24, 48},         {"9", 27, 33, 57},
        {"A", 28, 34, 65},      {"N", 41, 47, 78},         {"Z", 53, 59, 90},
        {"Num 0", 54, 60, 96},  {"Num *", 64, 70, 106},    {"Num +", 65, 71, 107},
        {"Num -", 66, 73, 109}, {"Num /", 68, 75, 111},    {"F1", 69, 76, 112},
        {"F24", 92, 99, 135},   {"Numlock", 93, 100, 144}, {"Scrolllock", 94, 101, 145},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KeyIndexOf(row.name), row.index);
        EXPECT_EQ(KeyNameOf(row.index), row.name);
        EXPECT_EQ(KeyNames[row.index].RegistrarKeyCode, row.code);
        EXPECT_EQ(KeyNames[row.index].VirtualKey, row.vk);
    }
}

TEST(KeyNameTable, RegistrarCodesAreDistinctAndSkipTheUnofferedKeys) {
    std::set<int> codes;
    for (const auto& key : KeyNames)
        codes.insert(key.RegistrarKeyCode);
    // A duplicate code would make the set smaller than the table.
    EXPECT_EQ(codes.size(), KeyNames.size());
    // Code 0 has to stay free because GetHotKeyKeyCode returns it for text without a known key.
    // Taking these seven from the 102 values 0 to 101 leaves 95, which fits a table whose last
    // index is 94.
    for (int unoffered : {0, 1, 4, 18, 19, 23, 72})
        EXPECT_FALSE(codes.contains(unoffered)) << unoffered;
    EXPECT_EQ(*codes.rbegin(), 101);
}

TEST(TableLookups, NamesIgnoreCaseAndIndexesOutsideGiveEmptyText) {
    EXPECT_EQ(KeyIndexOf("num +"), 65);
    EXPECT_EQ(ActionCodeOf("exit windows"), 2);
    EXPECT_EQ(ExitOptionIndexOf("reboot"), 2);
    EXPECT_EQ(ActionCodeOf("Clear Recent Docs"), 7);
    EXPECT_EQ(ActionCodeOf(""), -1);
    EXPECT_EQ(KeyIndexOf(""), -1);
    EXPECT_EQ(ExitOptionIndexOf("Hibernate"), -1);
    // Each of these is tried one past the last row and, for actions and keys, at -1, the value
    // that a failed name lookup returns. A failed lookup can thus be passed on without a check and
    // gives empty text.
    EXPECT_EQ(ActionNameOf(8), "");
    EXPECT_EQ(ActionNameOf(-1), "");
    EXPECT_EQ(ExitOptionNameOf(3), "");
    EXPECT_EQ(KeyNameOf(95), "");
    EXPECT_EQ(KeyNameOf(-1), "");
    // The option index is a position in this table; the flag passed to the session call has to be
    // taken from the row.
    EXPECT_EQ(ExitWindowsOptions[0].Flags, EWX_SHUTDOWN);
    EXPECT_EQ(ExitWindowsOptions[1].Flags, EWX_LOGOFF);
    EXPECT_EQ(ExitWindowsOptions[2].Flags, EWX_REBOOT);
}

TEST(HotKeyText, FormatJoinsModifiersInTextOrderThenTheKey) {
    EXPECT_EQ(FormatHotKeyText(true, false, true, false, "Home"), "Ctrl+Shift+Home");
    EXPECT_EQ(FormatHotKeyText(false, false, false, true, ""), "Win+");
    EXPECT_EQ(FormatHotKeyText(false, false, false, false, ""), "");
    EXPECT_EQ(FormatHotKeyText(true, true, true, true, "F1"), "Ctrl+Alt+Shift+Win+F1");
    EXPECT_EQ(FormatHotKeyText(false, false, true, false, "Num +"), "Shift+Num +");

    std::string text;
    // The '+' depends on the text already there, not on the part being added. An empty part after
    // "Alt" therefore still gives "Alt+", which is how a hot key without a key name is written.
    AppendHotKeyPart(text, "");
    EXPECT_EQ(text, "");
    AppendHotKeyPart(text, "Alt");
    AppendHotKeyPart(text, "");
    EXPECT_EQ(text, "Alt+");
}

TEST(HotKeyText, ModifiersKeyNameAndKeyCode) {
    struct Case {
        const char* text;
        THotKeyModifiers modifiers;
        const char* keyName;
        int keyCode;
    };
    // The key name starts after the last '+' that is not the final character. That keeps "Num +"
    // whole, and it makes "Ctrl+Win+" yield "Win+" and "Ctrl+" yield itself. Neither is in the key
    // table, so the code is 0.
    const Case cases[] = {
        {"Ctrl+Alt+N", hmCtrl | hmAlt, "N", 47},
        {"Num +", 0, "Num +", 71},
        {"Shift+Num +", hmShift, "Num +", 71},
        {"Ctrl+", hmCtrl, "Ctrl+", 0},
        {"Ctrl+Win+", hmCtrl | hmWin, "Win+", 0},
        {"Win+F24", hmWin, "F24", 99},
        {"Home", 0, "Home", 13},
        {"End", 0, "End", 12},
        {"", 0, "", 0},
        {"A", 0, "A", 34},
        {"Shift+Win+Scrolllock", hmShift | hmWin, "Scrolllock", 101},
        {"ctrl+alt+n", 0, "n", 47}, // modifier words are case-sensitive, key names are not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetHotKeyModifiers(c.text), c.modifiers);
        EXPECT_EQ(GetHotKeyKeyName(c.text), c.keyName);
        EXPECT_EQ(GetHotKeyKeyCode(c.text), c.keyCode);
    }
}

// The comparison is exact, unlike the table lookups, and any other text counts as inactive.
TEST(ActiveText, OnlyExactYesIsActive) {
    EXPECT_EQ(ActiveText(true), "Yes");
    EXPECT_EQ(ActiveText(false), "No");
    EXPECT_TRUE(IsActiveText("Yes"));
    EXPECT_FALSE(IsActiveText("yes"));
    EXPECT_FALSE(IsActiveText("YES"));
    EXPECT_FALSE(IsActiveText(""));
}
