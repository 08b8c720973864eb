#include "aboutpicture.h"
#include "fakeprogramlauncher.h"
#include "frmabout.h"
#include "lbllink.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

QWidget* Control(QWidget& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void IsAFixedBlackModalDialog() {
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        QCOMPARE(form.windowTitle(), QString("About Win Quorvane v1.3"));
        QVERIFY(form.isModal());
        QCOMPARE(form.minimumSize(), QSize(304, 192));
        QCOMPARE(form.maximumSize(), QSize(304, 192));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(
            !(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                    Qt::WindowContextHelpButtonHint)));
        QCOMPARE(form.font().family(),
                 QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(form.font().pointSize(), 8);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.frameGeometry().center(), form.screen()->geometry().center());
    }

    void PlacesEveryControl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("pnlAbout") << "pnlAbout"
                                  << "frmAbout" << QRect(8, 8, 113, 121);
        QTest::newRow("Panel2") << "Panel2"
                                << "frmAbout" << QRect(16, 16, 97, 105);
        QTest::newRow("Image1") << "Image1"
                                << "Panel2" << QRect(8, 8, 81, 97);
        QTest::newRow("btnOk") << "btnOk"
                               << "frmAbout" << QRect(8, 132, 113, 25);
        QTest::newRow("Panel1") << "Panel1"
                                << "frmAbout" << QRect(128, 8, 169, 177);
        QTest::newRow("lblProductName") << "lblProductName"
                                        << "Panel1" << QRect(16, 12, 145, 13);
        QTest::newRow("lblCopyright") << "lblCopyright"
                                      << "Panel1" << QRect(16, 36, 145, 13);
        QTest::newRow("Label1") << "Label1"
                                << "Panel1" << QRect(16, 56, 145, 16);
    }
    void PlacesEveryControl() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        QWidget* control = Control(form, name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty())
            QVERIFY2(label->sizeHint().width() <= geometry.width(), "the text is cut off");
    }

    // These take the size of their text, which depends on the desktop's font.
    void SizesTheLinkLabelsToTheirText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("Label2") << "Label2" << QPoint(56, 88);
        QTest::newRow("lblLink1") << "lblLink1" << QPoint(16, 112);
        QTest::newRow("lblLink2") << "lblLink2" << QPoint(30, 144);
    }
    void SizesTheLinkLabelsToTheirText() {
        QFETCH(QString, name);
        QFETCH(QPoint, topLeft);
        TFakeProgramLauncher launcher;
        TfrmAbout form(launcher);
        auto* label = qobject_cast<QLabel*>(Control(form, name));
        QVERIFY(label);
        QCOMPARE(label->parentWidget()->objectName(), QString("Panel1"));
        QCOMPARE(label->pos(), topLeft);
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->parentWidget()->contentsRect().contains(label->geometry()));
    }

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
        QTest::newRow("lblLink1") << "lblLink1"
                                  << "http://quorvane.test" << QColor(Qt::blue) << 10 << false;
        QTest::newRow("lblLink2") << "lblLink2"
                                  << "hi@quorvane.test" << QColor(Qt::blue) << 10 << false;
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
        QCOMPARE(label->palette().color(QPalette::WindowText), color);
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
            stayedOpen = form.isVisible();
            form.close();
        });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QVERIFY(!form.isVisible());
    }
};

int RunAboutBoxTests(int argc, char** argv) {
    AboutBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frmabout_test.moc"
