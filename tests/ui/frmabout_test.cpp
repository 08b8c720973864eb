// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutpicture.h"
#include "fakeprogramlauncher.h"
#include "frmabout.h"
#include "lbllink.h"
#include "readablecolor.h"

#include <QApplication>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

// Searches the form's descendants at any depth by object name and gives null when the name is
// missing, so a caller that dereferences the result at once relies on the name being there.
QWidget* Control(QWidget& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

} // namespace

// Each test slot builds its own launcher and form, so no state passes from one test to the next
// and their order does not matter.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Title, modality, palette and flags are set by construction alone; size and position are read
    // once the window is exposed, when the layout has been applied.
    void IsAFixedBlackModalDialogOfTheDesignsSize() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        QCOMPARE(form.windowTitle(), QString("About Win Quorvane v1.3"));
        QVERIFY(form.isModal());
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(
            !(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                    Qt::WindowContextHelpButtonHint)));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // With the design's 8-point font the texts fit the design's size.
        QCOMPARE(form.size(), QSize(304, 192));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // Without an owner the dialog centres on the whole screen, geometry(), and not on the part
        // that desktop panels leave free.
        QCOMPARE(form.frameGeometry().center(), form.screen()->geometry().center());
    }

    // The captions carry the version as the user knows it; the package, --version and the
    // AppStream release take the project's. A release must change both.
    void CaptionsShowTheProjectsVersion() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        // Only the first two parts count: 1.3.0 would split into 1, 3 and 0 and give " v1.3", so a
        // change to the third part alone leaves the captions valid.
        const QStringList parts = QString(QUORVANE_VERSION).split('.');
        QVERIFY(parts.size() >= 2);
        const QString shown = " v" + parts[0] + "." + parts[1];
        QVERIFY2(form.windowTitle().endsWith(shown), qPrintable(form.windowTitle()));
        const auto* name = form.findChild<QLabel*>("lblProductName");
        QVERIFY(name);
        QVERIFY2(name->text().endsWith(shown), qPrintable(name->text()));
    }

    void OpensOverItsOwner() {
        QWidget owner;
        owner.setGeometry(40, 60, 700, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher, &owner);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The owner's centre is read back instead of being worked out from the rectangle set
        // above, because the window manager may place the owner elsewhere and adds a frame to both
        // windows.
        QCOMPARE(form.frameGeometry().center(), owner.frameGeometry().center());
    }

    // The picture framed on the left with the button under it, the texts on the right in the
    // design's order, every one whole inside its panel.
    void ArrangesTheControlsAsDrawn() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto parent = [&](const char* name) {
            return Control(form, name)->parentWidget()->objectName();
        };
        // geometry() is relative to the parent, so two controls can be compared directly only when
        // they share one; the parent checks below establish that before the positions are
        // compared.
        const auto place = [&](const char* name) { return Control(form, name)->geometry(); };
        QCOMPARE(parent("pnlAbout"), QString("frmAbout"));
        QCOMPARE(parent("Panel2"), QString("frmAbout"));
        QCOMPARE(parent("Image1"), QString("Panel2"));
        QCOMPARE(parent("btnOk"), QString("frmAbout"));
        QCOMPARE(parent("Panel1"), QString("frmAbout"));
        QVERIFY(place("pnlAbout").contains(place("Panel2")));
        QCOMPARE(place("pnlAbout").center(), place("Panel2").center());
        QVERIFY(Control(form, "Panel2")->rect().contains(place("Image1")));
        QCOMPARE(place("btnOk").left(), place("pnlAbout").left());
        QCOMPARE(place("btnOk").width(), place("pnlAbout").width());
        // bottom() and right() of a QRect are the last pixel inside it, so a strict comparison
        // rules out an overlap but lets two controls touch.
        QVERIFY(place("btnOk").top() > place("pnlAbout").bottom());
        QVERIFY(place("Panel1").left() > place("pnlAbout").right());

        // Holds the last pixel row of the label before; starting at -1 lets a first label at the
        // very top, y 0, pass.
        int below = -1;
        for (const char* name :
             {"lblProductName", "lblCopyright", "Label1", "Label2", "lblLink1", "lblLink2"}) {
            auto* label = qobject_cast<QLabel*>(Control(form, name));
            QVERIFY2(label, name);
            QCOMPARE(parent(name), QString("Panel1"));
            QVERIFY2(label->y() > below, name);
            below = label->geometry().bottom();
            // contentsRect() leaves out the panel's frame, so a label that runs into the border
            // fails here, while the next check catches text cut off at the side.
            QVERIFY2(label->parentWidget()->contentsRect().contains(label->geometry()), name);
            QVERIFY2(label->width() >= label->sizeHint().width(), name);
        }
    }

    // The colours are the ones asked for, before any adjustment for contrast; the test applies
    // that itself.
    void ShowsTheTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        const QColor teal(0, 128, 128);
        QTest::newRow("lblProductName") << "lblProductName"
                                        << "Win Quorvane v1.3" << teal << 8 << true;
        QTest::newRow("lblCopyright")
            << "lblCopyright"
            << "December 2026, GPL v3+" << QColor(Qt::black) << 8 << false;
        QTest::newRow("Label1") << "Label1"
                                << "Quorvane project" << teal << 10 << false;
        QTest::newRow("Label2") << "Label2"
                                << "Please visit:" << QColor(Qt::black) << 8 << false;
        // Both link rows take the palette's link colour, so the expected value follows the
        // desktop's theme instead of being fixed like the teal.
        QTest::newRow("lblLink1") << "lblLink1"
                                  << "http://quorvane.test"
                                  << QApplication::palette().color(QPalette::Link) << 10 << false;
        QTest::newRow("lblLink2") << "lblLink2"
                                  << "hi@quorvane.test"
                                  << QApplication::palette().color(QPalette::Link) << 10 << false;
    }
    void ShowsTheTexts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        auto* label = qobject_cast<QLabel*>(Control(form, name));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        const QColor background = Control(form, "Panel1")->palette().color(QPalette::Window);
        // The expected colour is worked out with the same ReadableColor against Panel1's actual
        // background, so on some themes the colour on screen may differ from the one in the row.
        QCOMPARE(label->palette().color(QPalette::WindowText), ReadableColor(color, background));
        QCOMPARE(label->font().pointSize(), pointSize);
        QCOMPARE(label->font().bold(), bold);
    }

    void LooksAsDrawn() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        QCOMPARE(Control(form, "Panel2")->palette().color(QPalette::Window), QColor(Qt::yellow));
        QCOMPARE(Control(form, "pnlAbout")->palette().color(QPalette::Window), QColor(Qt::black));
        for (const char* centred : {"lblProductName", "lblCopyright", "Label1"})
            QCOMPARE(qobject_cast<QLabel*>(Control(form, centred))->alignment() & Qt::AlignHCenter,
                     Qt::AlignHCenter);
        QCOMPARE(qobject_cast<QLabel*>(Control(form, "Image1"))->pixmap().size(), QSize(80, 87));

        const QImage picture = AboutPicture();
        QCOMPARE(picture.size(), QSize(80, 87));
        QCOMPARE(picture.depth(), 24);
        // Counting distinct colours shows that something is drawn without keeping a reference
        // image: a picture of one flat colour gives 1, and more than 10 are needed.
        std::set<QRgb> colors;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colors.insert(picture.pixel(x, y));
        QVERIFY2(colors.size() > 10, "the picture is blank");
    }

    void LinksOpenTheirAddresses() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* web = form.findChild<TlblLink*>("lblLink1");
        auto* mail = form.findChild<TlblLink*>("lblLink2");
        QCOMPARE(web->Link(), TJenis::http);
        QCOMPARE(mail->Link(), TJenis::email);
        // Only a press is sent, with no release, so the links have to act on the press itself. The
        // launcher's list keeps the order of the presses, and the mail address must arrive with
        // "mailto:" in front although its label shows it bare.
        QTest::mousePress(web, Qt::LeftButton);
        QTest::mousePress(mail, Qt::LeftButton);
        QCOMPARE(launcher.Opened,
                 (std::vector<std::string>{"http://quorvane.test", "mailto:hi@quorvane.test"}));
    }

    void EnterPressesOk() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        auto* ok = form.findChild<QPushButton*>("btnOk");
        QCOMPARE(ok->text(), QString("&OK"));
        QVERIFY(ok->isDefault());
        // exec() blocks in its own event loop, so the key press is queued beforehand and runs as
        // soon as that loop turns.
        QTimer::singleShot(0, &form, [&] {
            // Enter on another control still presses the default button.
            QTest::keyClick(form.findChild<QWidget*>("Label2"), Qt::Key_Return);
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
    }

    void EscKeepsItOpenAndTheCloseBoxCloses() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        bool stayedOpen = false;
        QTimer::singleShot(0, &form, [&] {
            QTest::keyClick(&form, Qt::Key_Escape);
            // Visibility is sampled between the key and close(), because the result alone could
            // not show the difference: a dialog ended by Esc would normally return Rejected as
            // well, and it is hidden by the time exec() returns.
            stayedOpen = form.isVisible();
            form.close();
        });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QVERIFY(!form.isVisible());
    }
};

// Passes on the result of qExec, which is 0 when no test failed.
int RunAboutBoxTests(int argc, char** argv) {
    AboutBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frmabout_test.moc"
