// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeprogramlauncher.h"
#include "lbllink.h"
#include "readablecolor.h"

#include <QApplication>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>

// Drives the link label with synthetic mouse and hover events, then checks its colours, the
// address it hands to a fake launcher and the mouse events it lets through to its parent. Tests
// about pressing get a shown form from ShowLink, while the others use a bare, unshown label. A
// slot whose name ends in _data fills rows for the slot of the same name, which runs once per row
// and reads it with QFETCH. TJenis is made a metatype here because those rows store their values
// as variants.
Q_DECLARE_METATYPE(TJenis)

namespace {

// Counts the mouse presses and releases that reach a widget (the label's parent).
class TMouseRecorder : public QObject {
public:
    // Qt passes a mouse event on to the parent when the child ignores it, so a filter on the form
    // counts what the label did not keep.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++Presses;
        if (event->type() == QEvent::MouseButtonRelease)
            ++Releases;
        // False lets the event go on to the form, so recording does not alter what is recorded.
        return false;
    }
    int Presses = 0;
    int Releases = 0;
};

QColor FontColor(const QWidget& widget) {
    return widget.palette().color(QPalette::WindowText);
}

} // namespace

class LinkLabelTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the form and its label go while the recorder
    // still exists.
    struct TShownLink {
        TMouseRecorder Recorder;
        QWidget Form;
        // Owned by Form, its parent, and deleted with it.
        TlblLink* Link;
    };
    // A link on a shown form whose presses and releases are recorded.
    std::unique_ptr<TShownLink> ShowLink(TFakeProgramLauncher& launcher) {
        auto shown = std::make_unique<TShownLink>();
        shown->Form.resize(300, 100);
        shown->Link = new TlblLink(launcher, &shown->Form);
        shown->Link->setGeometry(10, 10, 200, 20);
        shown->Form.installEventFilter(&shown->Recorder);
        shown->Form.show();
        // Null means the window did not appear in time; callers check for it with QVERIFY before
        // they use the link.
        if (!QTest::qWaitForWindowExposed(&shown->Form))
            return nullptr;
        return shown;
    }

private slots:
    void StartsAsAnUnderlinedWebLinkInTheLinkColour() {
        TFakeProgramLauncher launcher;
        TlblLink link(launcher);
        QCOMPARE(link.Link(), TJenis::http);
        QCOMPARE(link.text(), QString("http://quorvane.test"));
        // The expected colour comes from the running palette, so this holds where that link colour
        // is readable on its background; otherwise the label picks another, as in the third row of
        // the next test.
        QCOMPARE(FontColor(link), QApplication::palette().color(QPalette::Link));
        QCOMPARE(link.font().pointSize(), 10);
        QVERIFY(link.font().underline());
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    }

    // The palette's colours where they read on the label's background, else readable ones.
    void TakesTheVisitedColourOnHoverAndTheLinkColourOnLeave_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("link");
        QTest::addColumn<QColor>("visited");
        QTest::addColumn<bool>("asGiven");
        QTest::newRow("light") << QColor(Qt::white) << QColor(0, 0, 238) << QColor(85, 26, 139)
                               << true;
        QTest::newRow("dark, light links")
            << QColor(32, 32, 32) << QColor(100, 170, 255) << QColor(180, 140, 255) << true;
        // Both colours are too dark for a (32, 32, 32) background, so neither may come back as
        // given.
        QTest::newRow("dark, the light theme's links")
            << QColor(32, 32, 32) << QColor(Qt::blue) << QColor(128, 0, 128) << false;
    }
    void TakesTheVisitedColourOnHoverAndTheLinkColourOnLeave() {
        QFETCH(QColor, background);
        QFETCH(QColor, link);
        QFETCH(QColor, visited);
        QFETCH(bool, asGiven);
        const QPalette saved = QApplication::palette();
        QPalette theme = saved;
        theme.setColor(QPalette::Window, background);
        theme.setColor(QPalette::Link, link);
        theme.setColor(QPalette::LinkVisited, visited);
        // The theme is set before the label is made, so the label starts out with it.
        QApplication::setPalette(theme);
        TFakeProgramLauncher launcher;
        TlblLink label(launcher);
        QPalette green = label.palette();
        // Green is neither the link nor the visited colour, so a label that ignored the events
        // would be caught.
        green.setColor(QPalette::WindowText, Qt::green);
        label.setPalette(green);

        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&label, &enter);
        const QColor hover = FontColor(label);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        const QColor left = FontColor(label);
        // Restored before the checks, because a failing QCOMPARE returns from the slot at once and
        // would leave the theme to later tests.
        QApplication::setPalette(saved);

        // Compares two truth values: in the third row the test fails if the palette's unreadable
        // colour is used after all.
        QCOMPARE(hover == visited, asGiven);
        QCOMPARE(left == link, asGiven);
        QVERIFY(ContrastRatio(hover, background) >= ReadableContrast);
        QVERIFY(ContrastRatio(left, background) >= ReadableContrast);
        QVERIFY(hover != left);
    }

    void PressOpensTheAddress_data() {
        QTest::addColumn<TJenis>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        QTest::newRow("web address") << TJenis::http << "http://quorvane.test/a b"
                                     << "http://quorvane.test/a b";
        QTest::newRow("mail address") << TJenis::email << "hi@quorvane.test"
                                      << "mailto:hi@quorvane.test";
        // The prefix is added when the caption lacks it, and the next row shows that its case does
        // not matter.
        QTest::newRow("mailto: caption keeps one prefix")
            << TJenis::email << "mailto:hi@quorvane.test"
            << "mailto:hi@quorvane.test";
        QTest::newRow("scheme in capitals") << TJenis::email << "MAILTO:hi@quorvane.test"
                                            << "MAILTO:hi@quorvane.test";
    }
    void PressOpensTheAddress() {
        QFETCH(TJenis, kind);
        QFETCH(QString, caption);
        QFETCH(QString, address);
        TFakeProgramLauncher launcher;
        auto shown = ShowLink(launcher);
        QVERIFY(shown);
        shown->Link->SetLink(kind);
        shown->Link->setText(caption);

        // There is no release here, so the address has to open on the press itself. Comparing the
        // whole list also catches a second launch.
        QTest::mousePress(shown->Link, Qt::LeftButton);

        QCOMPARE(launcher.Opened, std::vector<std::string>{address.toStdString()});
    }

    void LeftButtonGivesNoMouseDownOrClick() {
        TFakeProgramLauncher launcher;
        auto shown = ShowLink(launcher);
        QVERIFY(shown);

        QTest::mousePress(shown->Link, Qt::LeftButton);
        // The position is relative to the label, which is 200 by 20, so this is a release with the
        // pointer dragged off it. It must neither open the address again nor reach the form.
        QTest::mouseRelease(shown->Link, Qt::LeftButton, {}, QPoint(290, 90));
        QCOMPARE(launcher.Opened.size(), 1u);
        QCOMPARE(shown->Recorder.Presses, 0);
        QCOMPARE(shown->Recorder.Releases, 0);

        // Other buttons keep the usual handling and open nothing.
        QTest::mouseClick(shown->Link, Qt::RightButton);
        QCOMPARE(launcher.Opened.size(), 1u);
        QCOMPARE(shown->Recorder.Presses, 1);
        QCOMPARE(shown->Recorder.Releases, 1);
    }

    void IgnoresAssignedAuthor() {
        TFakeProgramLauncher launcher;
        TlblLink link(launcher);
        // Read before the setter runs, so the comparison shows that the call changed nothing.
        const QString credit = link.Author();
        link.SetAuthor("Somebody Else");
        QCOMPARE(link.Author(), credit);
        QCOMPARE(credit, QString("Quorvane project"));
    }
};

// Returns the number of failed tests, 0 when all pass.
int RunLinkLabelTests(int argc, char** argv) {
    LinkLabelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "lbllink_test.moc"
