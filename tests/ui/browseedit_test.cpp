// SPDX-License-Identifier: GPL-3.0-or-later
#include "browseedit.h"
#include "dialogs_modal.h"

#include <QFile>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Tests a line edit with a browse button inside it: where the button sits, how keys and focus
// behave, what a linked file dialog does to the text, and how the button is painted. The tests
// share a window with the edit, a second control to take the focus, and a dialog. Dialog tests set
// up their answer before the click, because the dialog runs modally inside it. Painting tests
// render the button into an image and look up single pixels in a palette where each role has its
// own colour. The subclass counts beeps and makes the caret's rectangle reachable.
class TBeepingEdit : public TBrowseEdit {
public:
    using TBrowseEdit::cursorRect;
    using TBrowseEdit::TBrowseEdit;
    int Beeps = 0;

protected:
    void Beep() override { ++Beeps; }
};

// A window with the browse edit and another control to hold the focus.
struct TEditWindow {
    TEditWindow() {
        window.resize(300, 80);
        auto* layout = new QVBoxLayout(&window);
        edit = new TBeepingEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        // Qt's own widget dialog can be driven from the test; a native one would be out of its
        // reach.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Accepts only a file that exists, so a test that chooses one has to create it first.
        dialog.setFileMode(QFileDialog::ExistingFile);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    // This edit and the other control are children of the window, which deletes them.
    TBeepingEdit* edit;
    QLineEdit* other;
    // Declared last and so destroyed first, while an edit linked to it is still alive.
    QFileDialog dialog;
};

struct TPixel {
    QPoint At;
    QPalette::ColorRole Role;
};

// Roles with colours that no two share, so every pixel tells which role painted it.
QPalette DistinctPalette() {
    QPalette palette;
    // Without a group, setColor sets the active, inactive and disabled colours alike. The disabled
    // ones must therefore be set after these lines, or they would be overwritten.
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::Midlight, QColor(224, 160, 160));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    // What a disabled group would use instead: the button must not take these.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0, 255, 0));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0, 128, 0));
    return palette;
}

QImage Render(QWidget& button) {
    QImage image(button.size(), QImage::Format_RGB32);
    // Red is not in the test palette, so a pixel the button leaves unpainted matches no role.
    image.fill(Qt::red);
    button.render(&image);
    return image;
}

void ExpectPixels(const QImage& image, const QPalette& palette, const std::vector<TPixel>& pixels) {
    for (const TPixel& pixel : pixels) {
        // Looks up the active group even for a disabled button, so a button that took its disabled
        // colours would show green and fail.
        const QColor expected = palette.color(QPalette::Active, pixel.Role);
        const QColor painted = image.pixelColor(pixel.At);
        // A mismatch leaves this helper at once, so only the first wrong pixel is reported.
        QVERIFY2(painted == expected, qPrintable(QString("(%1,%2) is %3, not %4")
                                                     .arg(pixel.At.x())
                                                     .arg(pixel.At.y())
                                                     .arg(painted.name(), expected.name())));
    }
}

} // namespace

class BrowseEditTest : public QObject {
    Q_OBJECT

private slots:
    void KeepsTheTextLeftOfTheButton() {
        TEditWindow fixture;
        TBeepingEdit& edit = *fixture.edit;
        TBrowseButton& button = edit.Button();
        QCOMPARE(button.parentWidget(), &edit);
        QVERIFY(button.isVisible());
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(edit.cursor().shape(), Qt::IBeamCursor);

        // A wide and a narrow edit show that the button moves along when the edit is resized.
        for (const int width : {300, 120}) {
            edit.resize(width, 21);
            // The frame width depends on the style, so it is asked for here instead of being
            // assumed.
            QStyleOptionFrame option;
            option.initFrom(&edit);
            const int frame =
                edit.hasFrame()
                    ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                    : 0;
            const QRect client = edit.rect().adjusted(frame, frame, -frame, -frame);
            // QRect::right() is the last column inside, hence 15 and not 16. With a width of 120
            // and a frame of 2, the client area spans columns 2 to 117 and the button 102 to 117.
            QCOMPARE(button.geometry(),
                     QRect(client.right() - 15, client.top(), 16, client.height()));

            edit.clear();
            // Sixty wide letters outgrow both widths, so the text has to scroll to show the caret
            // at its end.
            QTest::keyClicks(&edit, QString(60, 'W') + "END");
            edit.repaint(); // the line edit scrolls as it paints
            QVERIFY2(edit.cursorRect().center().x() < button.x(), "the caret is under the button");
            edit.home(false);
            edit.repaint();
            // Back at the start, the caret must be visible inside the left edge; the room kept for
            // the button must not push it out.
            QVERIFY(edit.cursorRect().center().x() > client.left());
        }
    }

    void EnterBeepsAndInsertsNothing() {
        TEditWindow fixture;
        TBeepingEdit& edit = *fixture.edit;
        edit.setFocus();
        // The signal reports Enter as well, although that key adds nothing to the text.
        QSignalSpy pressed(&edit, &TBrowseEdit::KeyPressed);
        QTest::keyClicks(&edit, "ab");
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(edit.text(), QString("ab"));
        QCOMPARE(edit.Beeps, 2);
        QList<QChar> keys;
        for (const auto& arguments : pressed)
            keys << arguments.at(0).value<QChar>();
        // Return and the keypad's Enter both arrive as a carriage return, and each one beeps.
        QCOMPARE(keys, (QList<QChar>{'a', 'b', '\r', '\r'}));
    }

    void ButtonWithoutDialogOnlyTakesTheFocus() {
        TEditWindow fixture;
        TBrowseEdit& edit = *fixture.edit;
        edit.setText("kept");
        fixture.other->setFocus();
        // Created after setText, so the setup's own change is not counted.
        QSignalSpy changed(&edit, &QLineEdit::textChanged);
        QVERIFY(!edit.Dialog());
        QTest::mouseClick(&edit.Button(), Qt::LeftButton);
        QVERIFY(edit.hasFocus());
        QCOMPARE(edit.text(), QString("kept"));
        QCOMPARE(changed.count(), 0);
    }

    void BrowsesWithTheLinkedDialog_data() {
        // CHOSEN stands for the path of the file to choose, which is known only once the test has
        // made its temporary folder.
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("choose"); // false cancels the dialog
        QTest::addColumn<bool>("autoSelect");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("selected");
        QTest::newRow("cancelled") << "/old/program" << false << true << 0 << false;
        // Choosing the name already in the edit causes no textChanged, yet the text is still
        // selected.
        QTest::newRow("same name") << "CHOSEN" << true << true << 0 << true;
        QTest::newRow("new name") << "/old/program" << true << true << 1 << true;
        QTest::newRow("new name, AutoSelect off") << "/old/program" << true << false << 1 << false;
    }
    void BrowsesWithTheLinkedDialog() {
        QFETCH(QString, initial);
        QFETCH(bool, choose);
        QFETCH(bool, autoSelect);
        QFETCH(int, changes);
        QFETCH(bool, selected);
        QTemporaryDir folder;
        const QString chosen = folder.filePath("player");
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (initial == "CHOSEN")
            initial = chosen;

        TEditWindow fixture;
        TBrowseEdit& edit = *fixture.edit;
        QVERIFY(edit.property("AutoSelect").toBool()); // the edit's default
        // Goes through the Qt property instead of the setter, so the property is covered too; the
        // getter then confirms the link.
        edit.setProperty("Dialog", QVariant::fromValue(&fixture.dialog));
        QCOMPARE(edit.Dialog(), &fixture.dialog);
        edit.SetAutoSelect(autoSelect);
        edit.setText(initial);
        // Clears the selection so that one found at the end must come from browsing.
        edit.deselect();
        QSignalSpy changed(&edit, &QLineEdit::textChanged);

        // Must exist before the click, which does not return until the modal dialog has closed.
        TModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
            QCOMPARE(&dialog, &fixture.dialog);
            if (choose) {
                ChooseFile(dialog, chosen);
            } else {
                dialog.reject();
            }
        });
        QTest::mouseClick(&edit.Button(), Qt::LeftButton);
        QVERIFY(answer.Done());
        QCOMPARE(edit.text(), choose ? chosen : initial);
        QCOMPARE(changed.count(), changes);
        // A cancelled dialog leaves the text unselected even with AutoSelect on; a chosen file
        // selects it only with AutoSelect on.
        QCOMPARE(edit.selectedText(), selected ? edit.text() : QString());
    }

    void AutoSelectGovernsTheKeyboardFocusToo() {
        TEditWindow fixture;
        // Focus changes reach a widget only in the active window; on an X server the window
        // manager may take a moment to give it.
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        fixture.edit->setText("text");
        fixture.other->setFocus();
        fixture.edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(fixture.edit->selectedText(), QString("text"));
        fixture.edit->SetAutoSelect(false);
        fixture.other->setFocus();
        fixture.edit->deselect();
        fixture.edit->setFocus(Qt::TabFocusReason);
        // QLineEdit by itself selects all its text when Tab brings the focus, so switching
        // AutoSelect off has to suppress that as well.
        QVERIFY(!fixture.edit->hasSelectedText());
    }

    void ForgetsADestroyedDialog() {
        TEditWindow fixture;
        auto dialog = std::make_unique<QFileDialog>();
        fixture.edit->SetDialog(dialog.get());
        // The dialog goes first, so the edit must drop its pointer; the click below would
        // otherwise use a deleted object.
        dialog.reset();
        QVERIFY(!fixture.edit->Dialog());
        fixture.edit->setText("kept");
        QTest::mouseClick(&fixture.edit->Button(), Qt::LeftButton);
        QCOMPARE(fixture.edit->text(), QString("kept"));
    }

    void DisabledEditCannotBeBrowsed() {
        TEditWindow fixture;
        fixture.edit->SetDialog(&fixture.dialog);
        fixture.edit->setEnabled(false);
        // Expected to stay unused. Should the dialog open after all, this closes it, and the test
        // fails instead of hanging.
        TModalAnswer<QFileDialog> answer([](QFileDialog& dialog) { dialog.reject(); });
        QTest::mouseClick(&fixture.edit->Button(), Qt::LeftButton);
        // Leaves time for a dialog opened late to be answered before the check.
        QTest::qWait(30);
        QVERIFY(!answer.Answered);
        QVERIFY(!fixture.edit->hasFocus());
    }

    void PaintsTheButtonUp() {
        TEditWindow fixture;
        const QPalette palette = DistinctPalette();
        fixture.edit->setPalette(palette);
        TBrowseButton& button = fixture.edit->Button();
        const int w = button.width();
        const int h = button.height();
        QCOMPARE(w, 16);
        // The height depends on the style, so lower pixels are counted up from the bottom edge.
        // Dots start at column 4 and stand three columns apart; the pixels between and below them
        // must show the face.
        ExpectPixels(Render(button), palette,
                     {// 3D light: left and top edges, ends left out
                      {{0, 0}, QPalette::Midlight},
                      {{0, h - 2}, QPalette::Midlight},
                      {{w - 2, 0}, QPalette::Midlight},
                      // highlight just inside
                      {{1, 1}, QPalette::Light},
                      {{1, h - 3}, QPalette::Light},
                      {{w - 3, 1}, QPalette::Light},
                      // dark shadow: bottom and right edges, corners included
                      {{0, h - 1}, QPalette::Shadow},
                      {{1, h - 1}, QPalette::Shadow},
                      {{w - 1, h - 1}, QPalette::Shadow},
                      {{w - 1, 0}, QPalette::Shadow},
                      // shadow just inside, over the highlight's ends
                      {{1, h - 2}, QPalette::Dark},
                      {{w - 2, h - 2}, QPalette::Dark},
                      {{w - 2, 1}, QPalette::Dark},
                      {{w - 3, h - 2}, QPalette::Dark},
                      // face and the three dots
                      {{2, 2}, QPalette::Button},
                      {{w - 3, h - 3}, QPalette::Button},
                      {{4, h - 5}, QPalette::ButtonText},
                      {{7, h - 5}, QPalette::ButtonText},
                      {{10, h - 5}, QPalette::ButtonText},
                      {{5, h - 5}, QPalette::Button},
                      {{13, h - 5}, QPalette::Button},
                      {{5, h - 4}, QPalette::Button}});
    }

    void PaintsTheButtonDown() {
        TEditWindow fixture;
        const QPalette palette = DistinctPalette();
        fixture.edit->setPalette(palette);
        TBrowseButton& button = fixture.edit->Button();
        const int w = button.width();
        const int h = button.height();
        // Sets the pressed look without a click, so no browsing starts.
        button.setDown(true);
        // The dots move one pixel right and down, from (4, h-5) to (5, h-4), and their old places
        // show the face again. One dark line replaces the two-tone edges.
        ExpectPixels(Render(button), palette,
                     {{{0, 0}, QPalette::Dark},
                      {{w - 1, 0}, QPalette::Dark},
                      {{0, h - 1}, QPalette::Dark},
                      {{w - 1, h - 1}, QPalette::Dark},
                      {{w / 2, 0}, QPalette::Dark},
                      {{0, h / 2}, QPalette::Dark},
                      {{1, 1}, QPalette::Button},
                      {{w - 2, h - 2}, QPalette::Button},
                      {{5, h - 4}, QPalette::ButtonText},
                      {{8, h - 4}, QPalette::ButtonText},
                      {{11, h - 4}, QPalette::ButtonText},
                      {{4, h - 5}, QPalette::Button},
                      {{7, h - 5}, QPalette::Button}});
    }

    void PaintsEmbossedDotsWhenDisabled() {
        TEditWindow fixture;
        const QPalette palette = DistinctPalette();
        fixture.edit->setPalette(palette);
        TBrowseButton& button = fixture.edit->Button();
        const int h = button.height();
        const QImage enabled = Render(button);
        fixture.edit->setEnabled(false);
        // Each dot is dark in its usual place with a light copy one pixel right and down: (4, h-5)
        // and (5, h-4). The edges stay as they are on an enabled button.
        ExpectPixels(Render(button), palette,
                     {{{0, 0}, QPalette::Midlight},
                      {{2, 2}, QPalette::Button},
                      {{4, h - 5}, QPalette::Dark},
                      {{7, h - 5}, QPalette::Dark},
                      {{10, h - 5}, QPalette::Dark},
                      {{5, h - 4}, QPalette::Light},
                      {{8, h - 4}, QPalette::Light},
                      {{11, h - 4}, QPalette::Light},
                      {{6, h - 4}, QPalette::Button}});
        fixture.edit->setEnabled(true);
        // Compares the whole image, so nothing of the disabled look may remain.
        QCOMPARE(Render(button), enabled);
    }

    void RepaintsTheButtonWhenTheEditChangesEnabledState() {
        TEditWindow fixture;
        TBrowseButton& button = fixture.edit->Button();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        // Lets paints still due from showing the window happen first, so they are not mistaken for
        // the one under test.
        QCoreApplication::processEvents();
        struct TPaintCounter : QObject {
            int Paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                Paints += event->type() == QEvent::Paint;
                // False passes the event on, so the button still paints itself.
                return false;
            }
        } counter;
        button.installEventFilter(&counter);
        fixture.edit->setEnabled(false);
        // A repaint asked for with update() comes later through the event loop, so the check has
        // to keep serving events.
        QTRY_VERIFY(counter.Paints > 0);
    }
};

// Lets a shared main run this test object; the result is the number of failed tests, 0 when all
// pass.
int RunBrowseEditTests(int argc, char** argv) {
    BrowseEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "browseedit_test.moc"
