// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpviewer.h"

#include "hotkeyentry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <set>

namespace {

// Drives the help viewer through real top-level windows. A test writes or names an HTML file,
// calls WinHelp on a local THelpViewer, then finds the resulting QTextBrowser by object name among
// the application's top-level widgets and reads its title, text or scroll position. Windows are
// counted over the whole application, so the counts hold only if a viewer's windows go away with
// its THelpViewer at the end of each test. Two tests look elsewhere: HelpFilePath is run against a
// temporary folder tree, and the program's own help file is compared with its action names,
// options and links.
bool WriteText(const QString& path, const QByteArray& text) {
    // QFile::open creates no folders, so the parents are made first; tests can then name deep
    // paths such as prefix/share/quorvane/quorvane.html.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure. The file is closed when it goes out of scope, so the text
    // is on disk for the caller.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A help file long enough that the editor's topic lies well below the first screen.
QByteArray LongHelpFile() {
    QByteArray html = "<html><body><h1>Contents page</h1>";
    for (int i = 0; i < 80; ++i)
        html += "<p>Filler paragraph " + QByteArray::number(i) + "</p>";
    // The filler after this heading matters as much as the filler before it: without text below,
    // the view could not scroll far enough to bring the heading to the top, and TopLine would
    // return filler.
    html += "<h2><a name=\"context-3\"></a>Editor topic</h2>";
    for (int i = 0; i < 80; ++i)
        html += "<p>More filler " + QByteArray::number(i) + "</p>";
    return html + "</body></html>";
}

// Null means either that no window has the name or that the first one with it is not a text
// browser.
QTextBrowser* ViewerWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name)
            return qobject_cast<QTextBrowser*>(window);
    return nullptr;
}

// Hidden viewers count too, since topLevelWidgets lists windows whether or not they are shown.
int ViewerWindowCount() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<QTextBrowser*>(window) != nullptr;
    return count;
}

// The text of the first line the viewer shows.
QString TopLine(QTextBrowser& viewer) {
    // The point is in viewport coordinates, so the answer changes with the scroll position; the
    // block is the whole paragraph or heading under it.
    return viewer.cursorForPosition(QPoint(4, 4)).block().text().trimmed();
}

// Targets are stored without their '#', so both sets hold names of the same form and can be
// compared directly.
struct TLinks {
    std::set<QString> Anchors;
    std::set<QString> InternalTargets;
};

// Anchor names and links are character formats, so the walk goes through each block's fragments
// rather than its text.
TLinks LinksOf(const QTextDocument& document) {
    TLinks links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const auto format = fragment.fragment().charFormat();
            for (const auto& name : format.anchorNames())
                links.Anchors.insert(name);
            // A named anchor without a link has an empty href and fails the prefix test, as do
            // links to other documents. "#context-3" is stored as "context-3".
            if (format.isAnchor() && format.anchorHref().startsWith('#'))
                links.InternalTargets.insert(format.anchorHref().mid(1));
        }
    return links;
}

} // namespace

class HelpViewerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FHelpFile;

private slots:
    // Qt Test calls this before each test function and each data row, so all of them start from a
    // freshly written help file.
    void init() {
        FHelpFile = FDir.path() + "/quorvane.html";
        QVERIFY(WriteText(FHelpFile, LongHelpFile()));
    }

    void ContentsOpenAtTheTop() {
        THelpViewer help;
        QVERIFY(help.WinHelp(FHelpFile, HELP_CONTENTS, 0));
        QTextBrowser* viewer = ViewerWindow("main");
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(viewer->windowTitle(), QString("Quorvane Help"));
        QCOMPARE(TopLine(*viewer), QString("Contents page"));

        // Scrolled to the end first, so that the second call has something to undo: it must reuse
        // the one window and bring it back to the top.
        viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->maximum());
        QVERIFY(help.WinHelp(FHelpFile, HELP_CONTENTS, 0));
        QCOMPARE(ViewerWindowCount(), 1);
        QCOMPARE(viewer->verticalScrollBar()->value(), 0);
    }

    void ContextOpensANamedWindowAtItsAnchor() {
        THelpViewer help;
        QVERIFY(help.WinHelp(FHelpFile, HELP_CONTENTS, 0));
        // The part after '>' names the window. Without it the viewer uses "main", so the two calls
        // leave two windows open.
        QVERIFY(help.WinHelp(FHelpFile + ">EditWnd", HELP_CONTEXT, 3));
        QTextBrowser* editWindow = ViewerWindow("EditWnd");
        QVERIFY(editWindow);
        QVERIFY(editWindow != ViewerWindow("main"));
        QCOMPARE(editWindow->windowTitle(), QString("Quorvane Help"));
        QVERIFY(QTest::qWaitForWindowExposed(editWindow));
        QVERIFY(editWindow->verticalScrollBar()->value() > 0);
        QCOMPARE(TopLine(*editWindow), QString("Editor topic"));
        QCOMPARE(ViewerWindowCount(), 2);
    }

    void AGreaterThanSignInAFolderIsPartOfThePath() {
        // Splitting at this '>' would give a file ending in "/a" and a window called
        // "b/help.html". A '/' follows it, so the whole string must be taken as the path and the
        // window stays "main".
        const QString file = FDir.path() + "/a>b/help.html";
        QVERIFY(WriteText(file, "<p>Inside a strange folder</p>"));
        THelpViewer help;
        QVERIFY(help.WinHelp(file, HELP_CONTENTS, 0));
        QVERIFY(ViewerWindow("main"));
        QVERIFY(ViewerWindow("main")->toPlainText().contains("Inside a strange folder"));
    }

    void AMissingFileIsReportedInTheViewer() {
        const QString missing = FDir.path() + "/nothing here.html";
        THelpViewer help;
        // A file that cannot be opened still gives true: the failure is told as text in the window
        // asked for.
        QVERIFY(help.WinHelp(missing + ">EditWnd", HELP_CONTEXT, 3));
        QTextBrowser* viewer = ViewerWindow("EditWnd");
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        const QString shown = viewer->toPlainText();
        QVERIFY2(shown.contains(missing) && shown.contains("cannot be opened"), qPrintable(shown));

        // Once the file is there, the same window shows it.
        QVERIFY(WriteText(missing, LongHelpFile()));
        QVERIFY(help.WinHelp(missing + ">EditWnd", HELP_CONTEXT, 3));
        QVERIFY(viewer->toPlainText().contains("Editor topic"));
        QVERIFY(!viewer->toPlainText().contains("cannot be opened"));
    }

    void RefusesOtherCommands() {
        THelpViewer help;
        // A refused command returns false and must not leave an empty window behind.
        QVERIFY(!help.WinHelp(FHelpFile, 0x0002 /* HELP_QUIT */, 0));
        QCOMPARE(ViewerWindowCount(), 0);
    }

    // bin/quorvane in a prefix; the program's base path is either beside it or in the config
    // folder, as for an installed program.
    void FindsTheHelpFile_data() {
        // Paths in "present" and "expected" are relative to a temporary root. Rows that list two
        // files show which place wins; the last shows what is returned when there is none.
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("baseInConfig");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the program")
            << QStringList{"prefix/bin/quorvane.html", "prefix/share/quorvane/quorvane.html"}
            << false << "prefix/bin/quorvane.html";
        QTest::newRow("installed beside a read-only program")
            << QStringList{"prefix/bin/quorvane.html", "data/quorvane/quorvane.html"} << true
            << "prefix/bin/quorvane.html";
        QTest::newRow("installed in the prefix")
            << QStringList{"prefix/share/quorvane/quorvane.html", "data/quorvane/quorvane.html"}
            << true << "prefix/share/quorvane/quorvane.html";
        QTest::newRow("installed in the data folders")
            << QStringList{"data/quorvane/quorvane.html"} << true << "data/quorvane/quorvane.html";
        QTest::newRow("nowhere: named beside the base path")
            << QStringList{} << true << "config/quorvane/quorvane.html";
    }
    void FindsTheHelpFile() {
        QFETCH(QStringList, present);
        QFETCH(bool, baseInConfig);
        QFETCH(QString, expected);
        QTemporaryDir root;
        for (const auto& file : present)
            QVERIFY(WriteText(root.filePath(file), "<p>help</p>"));
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        // Both variables point into the temporary tree, so a help file installed on the machine
        // cannot be found. "nodata" is never created.
        qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
        qputenv("XDG_DATA_DIRS", root.filePath("nodata").toUtf8());

        const QString program = root.filePath("prefix/bin/quorvane");
        const QString base = baseInConfig ? root.filePath("config/quorvane/quorvane") : program;
        const QString found = HelpFilePath(base, program);

        // The environment belongs to the whole process, and a failing QCOMPARE leaves the function
        // at once, so it is put back before the comparison.
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("XDG_DATA_DIRS", dataDirs);
        QCOMPARE(found, root.filePath(expected));
    }

    void TheHelpFileCoversTheProgram() {
        QFile file(QUORVANE_HELP_FILE);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        const QString text = document.toPlainText();

        const TLinks links = LinksOf(document);
        QVERIFY(links.Anchors.count("context-3"));
        // Without this check a document with no internal links would pass the loop below without
        // testing anything.
        QVERIFY(!links.InternalTargets.empty());
        for (const auto& target : links.InternalTargets)
            QVERIFY2(links.Anchors.count(target), qPrintable("no anchor for #" + target));
        // A new action fails here until the help text mentions it by its exact name.
        for (const auto name : ActionNames)
            QVERIFY2(text.contains(QString::fromUtf8(name.data(), name.size())), name.data());
        for (const char* option : {"--list", "--import", "--commands", "--type", "--show-editor",
                                   "--play-keys", "--activate"})
            QVERIFY2(text.contains(option), option);
        for (const char* place : {"quorvane.def", "WinQuorvane.ini", "~/.config/quorvane/"})
            QVERIFY2(text.contains(place), place);
    }

    // Ties context number 3 to the heading in the program's own help file: moving or renaming the
    // anchor there breaks this test.
    void TheEditorTopicIsContextThree() {
        THelpViewer help;
        QVERIFY(help.WinHelp(QString(QUORVANE_HELP_FILE) + ">EditWnd", HELP_CONTEXT, 3));
        QTextBrowser* viewer = ViewerWindow("EditWnd");
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QCOMPARE(TopLine(*viewer), QString("Adding and editing hot keys"));
    }
};

// The tests create widgets, so the caller must have a QApplication before this runs. Zero means
// that all tests passed.
int RunHelpViewerTests(int argc, char** argv) {
    HelpViewerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "helpviewer_test.moc"
