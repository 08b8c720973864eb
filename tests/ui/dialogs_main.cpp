// SPDX-License-Identifier: GPL-3.0-or-later
// The browse edit, the conflict dialog and the conflict check, one Qt Test object each.
#include <QApplication>
#include <QFontDatabase>

int RunBrowseEditTests(int argc, char** argv);
int RunHotkeyErrorTests(int argc, char** argv);
int RunHotKeyConflictTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The design's font size, so sizes read as the design gives them.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    QApplication::setFont(font);
    int failed = 0;
    for (auto* run : {RunBrowseEditTests, RunHotkeyErrorTests, RunHotKeyConflictTests})
        failed += run(argc, argv);
    return failed == 0 ? 0 : 1;
}
