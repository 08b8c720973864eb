// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandexecution.h"
#include "dialogs_modal.h"
#include "fakeprofilefile.h"
#include "fakeprogramlauncher.h"
#include "fakerecentdocuments.h"
#include "fakesessionmanager.h"
#include "faketrash.h"
#include "frmhotkeyerror.h"
#include "readablecolor.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Names the profile that holds the setting, and is also the path expected in the message about a
// failed write.
const std::string IniFile = "/opt/quorvane/WinQuorvane.ini";
// The path each test starts from; finding it again afterwards shows that an edit was discarded and
// not saved.
const QString SavedPath = "/usr/bin/saved-browser";

// Fills both owner interfaces that TCommandExecution asks for with bodies that do nothing, so one
// object can be passed for the two.
struct TOwner : TTrayIconStyleSwitch, TProgramWindows {
    void SwitchToAnimatedStyle() override {}
    void ShowEditor() override {}
    void ShowAbout() override {}
    void ShowHelpContents() override {}
};

// Command execution on the fakes, with a browser path in the INI file.
struct TBrowserSetting {
    // The body runs after all members are built, so Execution already exists when the path is
    // written; it gets the path later, when a form is constructed on it.
    TBrowserSetting() {
        Profile.WritePrivateProfileString("Browser", "Path", SavedPath.toStdString(), IniFile);
    }
    // Looks into the profile itself, while Path() asks Execution, so checking both shows that a
    // save reached the file and the running program. A missing key gives a null string, which
    // compares equal to an empty one.
    QString Stored() const {
        const std::string* value = Profile.Find("Browser", "Path", IniFile);
        return value ? QString::fromStdString(*value) : QString();
    }
    QString Path() const { return QString::fromStdString(Execution.BrowserPath()); }

    TCommandList Commands;
    TOwner Owner;
    TFakeProgramLauncher Launcher;
    TFakeSessionManager Session;
    TFakeTrash Trash;
    TFakeRecentDocuments Recent;
    TFakeProfileFile Profile;
    // Has to stay last: members are built in declaration order and destroyed in reverse, so what
    // it is given exists before it and goes after it. Owner appears twice, once for each
    // interface.
    TCommandExecution Execution{
        Commands, Owner, Owner, {Launcher, Session, Trash, Recent, Profile}, {}, IniFile};
};

// A control with the right name but another type gives null, just like a missing one.
template <typename T = QWidget> T* Control(QWidget& form, const char* name) {
    return form.findChild<T*>(name);
}

void Click(QWidget& form, const char* name) {
    QTest::mouseClick(Control<QPushButton>(form, name), Qt::LeftButton);
}

// Ends a display the way a user would.
void Answer(TfrmHotkeyError& form, const QString& how) {
    // The object names do not follow the captions: btnCancel is "Reset", while "Cancel" is
    // Button2. Enter and Esc go to whichever control has the focus, so the dialog's own key
    // handling decides what they do. An unknown word fails the test, which catches a misspelt row.
    if (how == "Continue" || how == "Reset" || how == "Save" || how == "Cancel")
        Click(form, how == "Continue" ? "btnOk"
                    : how == "Reset"  ? "btnCancel"
                    : how == "Save"   ? "Button1"
                                      : "Button2");
    else if (how == "Enter")
        QTest::keyClick(form.focusWidget(), Qt::Key_Return);
    else if (how == "Esc")
        QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
    else if (how == "close box")
        form.close();
    else
        QFAIL(qPrintable("no answer " + how));
}

} // namespace

// The form has two roles, a question through ShowConflict and a path editor through
// ShowBrowserPath. Both block until the dialog closes, so the TModalAnswer must exist before the
// call, and Done() must be checked after it, or an answer that never ran would go unnoticed. A
// check that fails inside an answer returns from that lambda alone and leaves the dialog open; the
// watchdog then closes it and Done() turns false.
class HotkeyErrorTest : public QObject {
    Q_OBJECT

private slots:
    void IsAModalDialogCentredOnItsOwner() {
        QWidget owner;
        owner.setGeometry(60, 40, 640, 480);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution, &owner);
        QCOMPARE(form.windowTitle(), QString("Hotkey combination error"));
        QVERIFY(form.isModal());
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(
            !(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                    Qt::WindowContextHelpButtonHint)));
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            // On a real desktop the window manager frames the dialog late and may nudge it.
            const QPoint off = shown.frameGeometry().center() - owner.frameGeometry().center();
            // manhattanLength() adds the two distances: 20 across and 10 down make 30 and pass, 20
            // and 20 make 40 and fail.
            QVERIFY2(off.manhattanLength() <= 32,
                     qPrintable(QString("%1,%2 off centre").arg(off.x()).arg(off.y())));
            shown.reject();
        });
        form.ShowConflict("A", "B");
        QVERIFY(answer.Done());
    }

    void NamesEveryControl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        const QString form = "frmHotkeyError";
        QTest::newRow("lblHotkeyUsed")
            << "lblHotkeyUsed" << form << "This hotkey combination is in use by ";
        // No conflict has been shown yet, so the message is still empty.
        QTest::newRow("lblDescription") << "lblDescription" << form << QString();
        QTest::newRow("btnOk") << "btnOk" << form << "Continue";
        QTest::newRow("btnCancel") << "btnCancel" << form << "Reset";
        QTest::newRow("Panel1") << "Panel1" << form << QString();
        // Constructing the form already fills the edit with the saved path. The browse button in
        // the next row has no text because it carries a picture.
        QTest::newRow("Edit1") << "Edit1"
                               << "Panel1" << SavedPath;
        QTest::newRow("BitBtn1") << "BitBtn1"
                                 << "Panel1" << QString();
        QTest::newRow("Button1") << "Button1"
                                 << "Panel1"
                                 << "&Save";
        QTest::newRow("Button2") << "Button2"
                                 << "Panel1"
                                 << "&Cancel";
    }
    void NamesEveryControl() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, text);
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        QWidget* control = form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        // A control of none of the three kinds below leaves this null, which compares equal to the
        // empty text in a row such as Panel1's.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control))
            shown = label->text();
        else if (auto* button = qobject_cast<QPushButton*>(control))
            shown = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            shown = edit->text();
        QCOMPARE(shown, text);
    }

    // The design's arrangement in both roles: the entry's name after the sentence it ends, the
    // message under them, the buttons side by side below; on the panel the caption, the path
    // with its browse button, and the two buttons.
    void ArrangesTheControlsAsDrawn() {
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        // Positions are relative to the parent, so the first answer compares controls that lie on
        // the form, and the second mostly those on Panel1. Being read on each call, they reflect
        // the role shown at that moment.
        const auto place = [&](const char* name) { return Control(form, name)->geometry(); };
        TModalAnswer<TfrmHotkeyError> conflict([&](TfrmHotkeyError& shown) {
            QCOMPARE(place("lblEntry").top(), place("lblHotkeyUsed").top());
            QVERIFY(place("lblEntry").left() > place("lblHotkeyUsed").right());
            QVERIFY(place("lblDescription").top() > place("lblEntry").bottom());
            QCOMPARE(place("btnOk").top(), place("btnCancel").top());
            QVERIFY(place("btnOk").top() > place("lblDescription").bottom());
            QVERIFY(place("btnCancel").left() > place("btnOk").right());
            QVERIFY(shown.rect().contains(place("lblEntry")));
            shown.reject();
        });
        form.ShowConflict("Open the mail program", "If you continue ...");
        QVERIFY(conflict.Done());
        // The first answer stopped its polling once it had run, so it does not interfere with this
        // one. Its watchdog goes on ticking until the test returns, so the two displays together
        // have to stay short.
        TModalAnswer<TfrmHotkeyError> path([&](TfrmHotkeyError& shown) {
            QWidget* panel = Control(shown, "Panel1");
            // The panel lies over the conflict buttons instead of moving them, so both roles share
            // the same area of the form.
            QVERIFY(panel->geometry().contains(place("btnOk")));
            QVERIFY(place("Edit1").top() > place("Label1").bottom());
            QCOMPARE(place("Edit1").center().y(), place("BitBtn1").center().y());
            QVERIFY(place("BitBtn1").left() > place("Edit1").right());
            QVERIFY(place("Button1").top() > place("Edit1").bottom());
            QCOMPARE(place("Button1").top(), place("Button2").top());
            QVERIFY(place("Button2").left() > place("Button1").right());
            QVERIFY(panel->rect().contains(place("BitBtn1")));
            shown.reject();
        });
        form.ShowBrowserPath();
        QVERIFY(path.Done());
    }

    // A name longer than a line wraps inside the dialog, which stays on the screen.
    void WrapsALongEntryName() {
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        // The sentence has 39 characters with its final space, so four of them and the 120 x make
        // 276. The sentences can break at spaces; the x run has none and has to be broken inside
        // the word.
        const QString name = QString("Open the mail program with a signature ").repeated(4) +
                             QString("x").repeated(120);
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            auto* lblEntry = Control<QLabel>(shown, "lblEntry");
            // More than twice the font's height means that the name takes up more than two lines.
            QVERIFY(lblEntry->height() > 2 * lblEntry->fontMetrics().height());
            QVERIFY(shown.rect().contains(lblEntry->geometry()));
            QVERIFY(shown.screen()->availableGeometry().contains(shown.frameGeometry()));
            // Whatever is done to the label's text to make it wrap, the accessible name must stay
            // exactly the name passed in, since that is what a screen reader speaks.
            QCOMPARE(lblEntry->accessibleName(), name);
            shown.reject();
        });
        form.ShowConflict(name, "If you continue ...");
        QVERIFY(answer.Done());
    }

    // Looks at the form before it is shown for the first time, when it must already be in the
    // conflict role.
    void SetsTheControlsUp() {
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        auto* label1 = Control<QLabel>(form, "Label1");
        QCOMPARE(label1->parentWidget()->objectName(), QString("Panel1"));
        QCOMPARE(label1->text(), QString("Path to Internet Browser:"));
        auto* lblEntry = Control<QLabel>(form, "lblEntry");
        // The red asked for goes through ReadableColor with the form's own background, so the test
        // holds on dark and light themes alike.
        QCOMPARE(lblEntry->palette().color(QPalette::WindowText),
                 ReadableColor(QColor(255, 0, 0), form.palette().color(QPalette::Window)));
        QVERIFY(lblEntry->font().bold());
        QVERIFY(Control<QLabel>(form, "lblDescription")->wordWrap());
        QVERIFY(Control<QPushButton>(form, "btnOk")->isDefault());
        // isHidden() is needed here because no child is visible before the form is shown; it is
        // true only for a widget that is itself hidden, so it proves the panel's own state.
        QVERIFY(Control(form, "Panel1")->isHidden());
        const QIcon icon = Control<QPushButton>(form, "BitBtn1")->icon();
        QCOMPARE(Control<QPushButton>(form, "BitBtn1")->iconSize(), QSize(16, 16));
        const QImage picture = icon.pixmap(16, 16).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        // A blank icon has one colour, and a flat shape on a plain ground has two; asking for
        // three shows that there is a real picture.
        QSet<QRgb> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                colours.insert(picture.pixel(x, y));
        QVERIFY2(colours.size() >= 3, "the picture is blank");

        // The file dialog exists as a child of the form before it is first opened, which lets
        // other tests find it and set its options in advance.
        auto* opnPath = Control<QFileDialog>(form, "opnPath");
        QVERIFY(opnPath);
        QCOMPARE(opnPath->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(opnPath->acceptMode(), QFileDialog::AcceptOpen);
    }

    // Enter stands for "Continue" because btnOk is the default button, while Esc and the close box
    // count as "Reset", so leaving without a choice never accepts the conflict.
    void AnswersTheConflict_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Continue") << "Continue" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Reset") << "Reset" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("close box") << "close box" << false;
    }
    void AnswersTheConflict() {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        const QString message = "If you continue the hotkey combination for 'Bravo' will not "
                                "work.";
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            auto* lblEntry = Control<QLabel>(shown, "lblEntry");
            QCOMPARE(lblEntry->text(), QString("Open the mail program"));
            // A label at least as wide as its size hint shows the name without cutting it off.
            QVERIFY(lblEntry->width() >= lblEntry->sizeHint().width());
            QCOMPARE(Control<QLabel>(shown, "lblDescription")->text(), message);
            QVERIFY(lblEntry->isVisible());
            QVERIFY(!Control(shown, "Panel1")->isVisible());
            Answer(shown, how);
        });
        QCOMPARE(form.ShowConflict("Open the mail program", message), accepted);
        QVERIFY(answer.Done());
        QVERIFY(!form.isVisible());
        // Neither showing the conflict nor closing it may go back to the profile, so the single
        // read made on construction is still the only one.
        QCOMPARE(setting.Profile.Reads.size(), std::size_t(1)); // FormCreate only
    }

    // Enter and Esc reach the conflict buttons under the panel; neither saves.
    void EndsTheBrowserPathDialog_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("saved");
        QTest::newRow("Save") << "/usr/bin/firefox"
                              << "Save"
                              << "/usr/bin/firefox";
        // An empty path is a value like another: saving it must replace the stored path, not count
        // as a cancel.
        QTest::newRow("Save empty") << ""
                                    << "Save"
                                    << "";
        QTest::newRow("Cancel") << "/usr/bin/firefox"
                                << "Cancel" << SavedPath;
        QTest::newRow("Enter") << "/usr/bin/firefox"
                               << "Enter" << SavedPath;
        QTest::newRow("Esc") << "/usr/bin/firefox"
                             << "Esc" << SavedPath;
        QTest::newRow("close box") << "/usr/bin/firefox"
                                   << "close box" << SavedPath;
    }
    void EndsTheBrowserPathDialog() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, saved);
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        QCOMPARE(setting.Path(), SavedPath); // FormCreate reads it
        auto* edit = Control<QLineEdit>(form, "Edit1");
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            QCOMPARE(shown.windowTitle(), QString("Preview"));
            QWidget* panel = Control(shown, "Panel1");
            QVERIFY(panel->isVisible());
            // childAt() returns the topmost visible child at a point, so getting the panel, or
            // something on it, at the centre of each conflict control shows that the panel covers
            // that control from view and from the mouse.
            for (const char* covered : {"lblHotkeyUsed", "lblEntry", "btnOk", "btnCancel"}) {
                QWidget* top = shown.childAt(Control(shown, covered)->geometry().center());
                QVERIFY2(top == panel || panel->isAncestorOf(top), covered);
            }
            QCOMPARE(edit->text(), SavedPath);
            // The edit must have the focus as soon as the dialog shows, so the user can type at
            // once; Answer also sends Enter and Esc to the focused control.
            QCOMPARE(shown.focusWidget(), edit);
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            // Typing replaces the selection, but an empty text sends no keys at all, so the
            // selected path has to be removed with Delete.
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->text(), typed);
            Answer(shown, how);
        });
        form.ShowBrowserPath();
        QVERIFY(answer.Done());
        QVERIFY(!form.isVisible());
        if (how == "Enter")
            QCOMPARE(form.result(), int(QDialog::Accepted)); // the hidden "Continue"
        // The profile and Execution must agree in each row: both hold the new path after "Save",
        // and both keep the old one otherwise.
        QCOMPARE(setting.Stored(), saved);
        QCOMPARE(setting.Path(), saved);
        // Every close restores the conflict role with the saved path.
        QCOMPARE(form.windowTitle(), QString("Hotkey combination error"));
        QVERIFY(Control(form, "Panel1")->isHidden());
        QCOMPARE(edit->text(), saved);
    }

    void BrowsesForTheBrowser() {
        // The dialog accepts existing files only, so the chosen one has to be on disk; an empty
        // file is enough.
        QTemporaryDir folder;
        const QString chosen = folder.filePath("firefox");
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        auto* opnPath = Control<QFileDialog>(form, "opnPath");
        // Qt's own dialog is an ordinary widget that the modal answer can find and type into; a
        // native one would be out of its reach.
        opnPath->setOption(QFileDialog::DontUseNativeDialog);
        auto* edit = Control<QLineEdit>(form, "Edit1");

        // Opens the file dialog and answers it: a file, or a cancel for an empty name.
        const auto browse = [&](const QString& file) {
            TModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
                // The form must open the one dialog it owns each time, or the options set above
                // would not apply.
                QCOMPARE(&dialog, opnPath);
                QCOMPARE(dialog.nameFilters(),
                         (QStringList{"Program Files (*.exe *.com)", "All Files (*)"}));
                // With the first filter selected, a program without an extension, such as the
                // firefox file here, would not be listed.
                QCOMPARE(dialog.selectedNameFilter(), QString("All Files (*)"));
                if (file.isEmpty()) {
                    dialog.reject();
                } else {
                    ChooseFile(dialog, file);
                }
            });
            // The click returns only once the file dialog has closed, since that dialog runs
            // modally inside it, so the answer has to be waiting beforehand.
            Click(form, "BitBtn1");
            QVERIFY(answer.Done());
        };
        // Its watchdog keeps running under the nested file dialogs and closes whichever modal
        // window is active when it fires, so both rounds of browsing have to finish within its 3
        // seconds.
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            edit->setText("typed");
            // An empty name cancels the file dialog, which must leave the typed text alone.
            browse({});
            QCOMPARE(edit->text(), QString("typed"));
            browse(chosen);
            QCOMPARE(edit->text(), chosen);
            // Browsing fills the edit but stores nothing, so cancelling now must bring the saved
            // path back everywhere.
            Click(shown, "Button2");
        });
        form.ShowBrowserPath();
        QVERIFY(answer.Done());
        QCOMPARE(setting.Stored(), SavedPath);
        QCOMPARE(setting.Path(), SavedPath);
        QCOMPARE(edit->text(), SavedPath);
    }

    // Typed as a user would, the name box shows its completion list; Enter chooses the file and
    // must leave no list behind, which would take the next key (Alt+S for "Save").
    void EnterInTheFileNameBoxLeavesNoCompletionList() {
        QTemporaryDir folder;
        // Two of the three names begin with "fi", so those two letters give the completion list
        // something to offer.
        for (const char* name : {"firefox", "firefox-esr", "falkon"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TBrowserSetting setting;
        TfrmHotkeyError form(setting.Execution);
        auto* opnPath = Control<QFileDialog>(form, "opnPath");
        opnPath->setOption(QFileDialog::DontUseNativeDialog);
        // The name is typed without a folder, so the dialog must already be in the one that holds
        // the files.
        opnPath->setDirectory(folder.path());
        bool listShown = false;
        QWidget* leftOpen = nullptr;
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            {
                // The enclosing block ends this object, and with it its timers, before the form is
                // checked and saved below.
                TModalAnswer<QFileDialog> choose([&](QFileDialog& dialog) {
                    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                    QVERIFY(name);
                    name->setFocus();
                    QTest::keyClicks(name, "fi");
                    // The list appears with a delay, so the test waits for it before typing on;
                    // without the wait Enter could come first and the case would not be tested.
                    listShown = QTest::qWaitFor([&] { return QApplication::activePopupWidget(); });
                    QTest::keyClicks(name, "refox");
                    // While the list shows, keys go to it first, as the desktop delivers them.
                    QWidget* keys = QApplication::activePopupWidget();
                    QTest::keyClick(keys ? keys : name, Qt::Key_Return);
                });
                Click(shown, "BitBtn1");
                QVERIFY(choose.Done());
            }
            // Sampled as soon as the file dialog has closed but judged after the run, so that a
            // list left open does not keep the steps below from ending the dialog.
            leftOpen = QApplication::activePopupWidget();
            QCOMPARE(Control<QLineEdit>(shown, "Edit1")->text(), folder.filePath("firefox"));
            Click(shown, "Button1");
        });
        form.ShowBrowserPath();
        // Without this check the test would pass for nothing if no list had ever come up.
        QVERIFY(listShown);
        QCOMPARE(leftOpen, nullptr);
        QVERIFY(answer.Done());
        QCOMPARE(setting.Stored(), folder.filePath("firefox"));
    }

    void KeepsTheDialogOpenWhenTheWriteFails() {
        TBrowserSetting setting;
        // Set after the setting is constructed, because that constructor's own write has to
        // succeed for there to be a path to fall back on.
        setting.Profile.FailWrites = true;
        TfrmHotkeyError form(setting.Execution);
        auto* edit = Control<QLineEdit>(form, "Edit1");
        QString reported;
        TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
            edit->setText("/usr/bin/firefox");
            {
                // The warning opens inside the click on "Save" and blocks it, so this answer too
                // must be in place before the click.
                TModalAnswer<QMessageBox> message([&](QMessageBox& box) {
                    reported = box.text();
                    QCOMPARE(box.icon(), QMessageBox::Warning);
                    box.accept();
                });
                Click(shown, "Button1");
                QVERIFY(message.Done());
            }
            // After a failed save the dialog stays in its path role with the typed text intact, so
            // the user can try again or cancel.
            QVERIFY(shown.isVisible());
            QCOMPARE(shown.windowTitle(), QString("Preview"));
            QCOMPARE(edit->text(), QString("/usr/bin/firefox"));
            Click(shown, "Button2");
        });
        form.ShowBrowserPath();
        QVERIFY(answer.Done());
        QCOMPARE(reported, "Unable to write to " + QString::fromStdString(IniFile));
        // The failed path must not stay behind in Execution either, where it would be used
        // although it was never stored.
        QCOMPARE(setting.Path(), SavedPath);
        QCOMPARE(edit->text(), SavedPath);
    }
};

// The caller adds this result to those of the other two test objects, so a value other than 0
// makes the whole program exit with 1.
int RunHotkeyErrorTests(int argc, char** argv) {
    HotkeyErrorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frmhotkeyerror_test.moc"
