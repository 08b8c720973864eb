// The about box, its link labels and the help viewer, one Qt Test object each.
#include <QApplication>
#include <QTest>

int RunLinkLabelTests(int argc, char** argv);
int RunAboutBoxTests(int argc, char** argv);
int RunHelpViewerTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int failed = 0;
    for (auto* run : {RunLinkLabelTests, RunAboutBoxTests, RunHelpViewerTests})
        failed += run(argc, argv);
    return failed == 0 ? 0 : 1;
}
