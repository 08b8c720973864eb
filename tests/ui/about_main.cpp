// SPDX-License-Identifier: GPL-3.0-or-later
// The about box, its link labels and the help viewer, one Qt Test object each.
#include <QApplication>
#include <QFontDatabase>
#include <QTest>

int RunLinkLabelTests(int argc, char** argv);
int RunAboutBoxTests(int argc, char** argv);
int RunHelpViewerTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The design's font size, so sizes read as the design gives them.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    QApplication::setFont(font);
    int failed = 0;
    for (auto* run : {RunLinkLabelTests, RunAboutBoxTests, RunHelpViewerTests})
        failed += run(argc, argv);
    return failed == 0 ? 0 : 1;
}
