// SPDX-License-Identifier: GPL-3.0-or-later
// The editor, its dialogs and the about box as a user sees them, at the design's 8-point font,
// at 12 points, in a dark palette and in German (and, run with QT_SCALE_FACTOR=2, at scale 2):
// every caption whole and apart from its neighbours, every control named for assistive technology,
// every text readable on its background. A picture of each window goes to the build folder.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "dialogs_modal.h"
#include "entrylist.h"
#include "frmabout.h"
#include "frmhotkeyedit.h"
#include "frmhotkeyerror.h"
#include "programfakes.h"
#include "readablecolor.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

namespace {

// Reads the real files; nothing here saves.
class TNoFileStore : public TAtomicFileStore {
public:
    // Answers each save with a failure and a message and writes nothing, so the definition file
    // stays as the fixture wrote it.
    TOutcome Replace(const std::string&, std::string_view) override {
        return {false, "not saved in this test"};
    }
};

// One set of conditions that every LookTest runs under. Name goes into the picture's file name and
// also selects the suffix of the test name.
struct TLook {
    const char* Name;
    int PointSize;
    bool Dark;
    bool German = false;
};

QPalette DarkPalette() {
    // A dark desktop theme that leaves the link colours as a light theme has them.
    QPalette dark = QApplication::style()->standardPalette();
    // The three colours the rest is built from; roles not set below keep the values of the style's
    // standard palette.
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
    // Without a colour group, setColor changes the active, inactive and disabled colours together.
    for (const auto role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, window);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window.lighter(120));
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, text);
    // The bevel shades must keep their order around the window colour. With its brightness of 48,
    // lighter(150) gives 72, lighter(125) gives 60, darker(120) gives 40 and darker(150) gives 32.
    dark.setColor(QPalette::Light, window.lighter(150));
    dark.setColor(QPalette::Midlight, window.lighter(125));
    dark.setColor(QPalette::Mid, window.darker(120));
    dark.setColor(QPalette::Dark, window.darker(150));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Link, Qt::blue);
    dark.setColor(QPalette::LinkVisited, Qt::magenta);
    return dark;
}

// Double ampersands are parked as \x01 first, or removing the single ones would delete them too.
// "R&&D &Notes" becomes "R\x01D &Notes", then "R\x01D Notes", then "R&D Notes".
QString Shown(QString text) {
    // "&&" shows one ampersand, "&x" underlines x.
    return text.replace("&&", "\x01").remove('&').replace('\x01', '&');
}

// Where a text is drawn inside its widget, and the text as drawn.
struct TTextPlace {
    // In the widget's own coordinates, without frame and margins.
    QRect Room;
    QString Text;
    // Wrapped text is judged by the height it needs at the given width, other text by the width of
    // its single line.
    bool Wraps = false;
};

// Gives nothing for a label or push button without text and for other kinds of widget. Line edits,
// combo boxes and tool buttons are therefore checked for place and overlap, but not for the fit of
// their text.
std::optional<TTextPlace> TextPlace(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return {};
        // A label treats "&" as a shortcut mark when it has a buddy; without one it draws the
        // character, which then takes up width.
        const QString text = label->buddy() ? Shown(label->text()) : label->text();
        return TTextPlace{label->contentsRect(), text, label->wordWrap()};
    }
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        // The style works out its rectangles from an option, so the box's size, font and state are
        // copied into one by hand.
        option.initFrom(box);
        option.text = box->text();
        // The part left for the caption beside the check mark, which is narrower than the whole
        // widget.
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        return TTextPlace{room, Shown(box->text())};
    }
    if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return TTextPlace{room, Shown(button->text())};
    }
    return {};
}

// Check boxes, push buttons and tool buttons all count as QAbstractButton. Group boxes and other
// containers are left out.
bool Examined(QWidget* widget) {
    return qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
           qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget);
}

// Every caption fits its widget, every widget lies whole inside its parent, and no two
// visible controls of one parent overlap.
void ExpectTextsWhole(QWidget& window) {
    // Reaches all levels, including dialogs that have this window as parent; isVisibleTo then
    // drops whatever is hidden.
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) || !Examined(widget))
            continue;
        const std::string name = (window.objectName() + "/" + widget->objectName()).toStdString();
        if (const auto place = TextPlace(widget)) {
            const QFontMetrics metrics = widget->fontMetrics();
            if (place->Wraps) {
                // Breaks the text at the width of Room and gives the height of all its lines, so a
                // caption that needs one line too many fails on height.
                const QRect needed =
                    metrics.boundingRect(place->Room, Qt::TextWordWrap, place->Text);
                EXPECT_LE(needed.height(), place->Room.height()) << name;
            } else {
                EXPECT_LE(metrics.horizontalAdvance(place->Text), place->Room.width())
                    << name << " \"" << place->Text.toStdString() << "\"";
                // The full line height counts, so letters that reach below the baseline are not
                // clipped either.
                EXPECT_LE(metrics.height(), place->Room.height()) << name;
            }
        }
        // Geometry is relative to the parent, whose rect starts at (0, 0), so the two can be
        // compared directly. A window's geometry is in screen coordinates and is left out.
        if (QWidget* parent = widget->parentWidget(); parent && !widget->isWindow()) {
            EXPECT_TRUE(parent->rect().contains(widget->geometry())) << name << " is cut off";
        }
        for (QWidget* other : widgets) {
            // Siblings alone share a coordinate system. The pointer comparison takes each pair
            // once: with A at the lower address, A is checked against B, and on B's turn A is
            // skipped.
            if (other == widget || other->parentWidget() != widget->parentWidget() ||
                !other->isVisibleTo(&window) || !Examined(other) || other < widget)
                continue;
            EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
                << name << " overlaps " << other->objectName().toStdString();
        }
    }
}

// Every control a user can reach, and every one without visible text, has a name.
void ExpectNamed(QWidget& window) {
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Buttons are included even when Tab does not reach them, because a mouse or a screen
        // reader still does.
        if (!widget->isVisibleTo(&window) ||
            !(widget->focusPolicy() & Qt::TabFocus || qobject_cast<QAbstractButton*>(widget)))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // A failed ASSERT leaves this function but not the calling test, so the remaining widgets
        // go unchecked while the other checks still run.
        ASSERT_NE(accessible, nullptr) << widget->objectName().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << (window.objectName() + "/" + widget->objectName()).toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && button->text().isEmpty()) {
            // A button that shows just an icon also needs a tooltip, to explain it to users who
            // see it.
            EXPECT_FALSE(button->toolTip().isEmpty()) << widget->objectName().toStdString();
        }
    }
}

// A label without a fill of its own shows what lies behind it, so this climbs to the nearest
// ancestor that paints its background, at the latest the window.
QColor Background(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return widget->palette().color(QPalette::Window);
}

void ExpectReadable(QWidget& window) {
    for (auto* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        // Uses the role the label really draws with, so a label with its own palette or role is
        // judged by its own colour.
        const QColor text = label->palette().color(label->foregroundRole());
        EXPECT_GE(ContrastRatio(text, Background(label)), ReadableContrast)
            << (window.objectName() + "/" + label->objectName()).toStdString() << " "
            << text.name().toStdString() << " on " << Background(label).name().toStdString();
    }
}

// Sets up one look for a test: font, palette and translators first, then the definition file, then
// the windows, because windows take their texts and sizes from those settings as they are built.
// The settings belong to the whole application, so the destructor has to put them back for the
// next look.
class LookTest : public testing::TestWithParam<TLook>, protected TProgramFakes {
protected:
    LookTest() {
        Saved = QApplication::palette();
        SavedFont = QApplication::font();
        // Starts from the system font, not the current application font, so each look differs in
        // size alone.
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPointSize(GetParam().PointSize);
        QApplication::setFont(font);
        if (GetParam().Dark)
            QApplication::setPalette(DarkPalette());
        if (GetParam().German) {
            // EXPECT is used because ASSERT returns from the function, which a constructor does
            // not allow.
            EXPECT_TRUE(Program.load(QUORVANE_QM_DIR "/quorvane_de.qm"));
            EXPECT_TRUE(Qt.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
            QCoreApplication::installTranslator(&Program);
            QCoreApplication::installTranslator(&Qt);
        }
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the program below is built. Later tests rely on the order: entry 0 has a
        // command line as its target, and entry 2 has names that get translated.
        std::ofstream(DefinitionFileName(Base()), std::ios::binary) << EncodeDefinitionFile({
            {"Mail with the signature", "Execute Program", "thunderbird -compose", "Ctrl+Alt+M",
             "Yes"},
            {"Notes", "Play Multimedia or Internet", "/home/user/notes.txt", "Ctrl+Alt+N", "Yes"},
            {"Shut down", "Exit Windows", "Shutdown", "Ctrl+Alt+Shift+End", "No"},
        });
        TrayProgram = std::make_unique<TTrayProgram>(
            Services(Base(), Files, [](const std::string&) { return std::uint8_t{0}; }));
        Form = &TrayProgram->Editor();
        // Form is the parent, but the unique_ptr is the owner, which makes the order in the
        // destructor matter.
        Conflict = std::make_unique<TfrmHotkeyError>(TrayProgram->Execution(), Form);
        About = std::make_unique<TfrmAbout>(Launcher, Form);
    }
    ~LookTest() override {
        // Both dialogs must go before the program, which owns their parent form. The form would
        // otherwise delete them as its children, and the unique_ptrs would delete them again.
        About.reset();
        Conflict.reset();
        TrayProgram.reset();
        // Done once the windows are gone, since removing a translator or changing the palette or
        // font sends change events to every window that still exists.
        QCoreApplication::removeTranslator(&Program);
        QCoreApplication::removeTranslator(&Qt);
        QApplication::setPalette(Saved);
        QApplication::setFont(SavedFont);
    }

    // A path without extension in the temporary folder; DefinitionFileName turns it into the name
    // of the file.
    std::string Base() const { return Dir.filePath("quorvane").toStdString(); }

    // The window as drawn, into the build folder: name-look[-scale2].png.
    void Picture(QWidget& window, const QString& name) {
        const qreal scale = window.devicePixelRatioF();
        // For the editor in the dark look this gives look-editor-dark.png, and at scale 2
        // look-editor-dark-scale2.png, so runs at different scales do not overwrite each other.
        const QString file =
            QString(QUORVANE_SHOT_DIR "/look-%1-%2%3.png")
                .arg(name, GetParam().Name, scale > 1 ? QString("-scale%1").arg(scale) : QString());
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }

    // All three checks, and the picture.
    void Examine(QWidget& window, const QString& name) {
        // Puts the window's name on each failure from the helpers, which do not know which test
        // called them.
        SCOPED_TRACE(name.toStdString());
        ExpectTextsWhole(window);
        ExpectNamed(window);
        ExpectReadable(window);
        Picture(window, name);
    }

    void ShowEditorWithAction(int action) {
        auto* actions = Form->findChild<QComboBox*>("cboActions");
        actions->setCurrentIndex(action);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is sent by hand after the index has changed.
        emit actions->activated(action);
        // Lets the layout settle before the caller measures anything.
        QApplication::processEvents();
    }

    // Declared before the program and so destroyed after it; the folder is deleted with this
    // member.
    QTemporaryDir Dir;
    TNoFileStore Files;
    std::unique_ptr<TTrayProgram> TrayProgram;
    TfrmHotkeyEdit* Form = nullptr; // owned by the program
    std::unique_ptr<TfrmHotkeyError> Conflict;
    std::unique_ptr<TfrmAbout> About;
    QPalette Saved;
    QFont SavedFont;
    QTranslator Program;
    QTranslator Qt;
};

TEST_P(LookTest, TheEditorShowsEveryCaptionWhole) {
    Form->ShowEditor();
    // Sizes are final once the window is really shown, so measuring waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    // Each of the target label's captions, with its control.
    for (const int action : {2, 1, 0}) {
        ShowEditorWithAction(action);
        SCOPED_TRACE(action);
        ExpectTextsWhole(*Form);
    }
    // The loop ended on action 0, so this is the state in the picture.
    Examine(*Form, "editor");
    // Smaller than the text needs it cannot be made.
    Form->resize(100, 100);
    QApplication::processEvents();
    // If the minimum size were too small for the captions, controls would now be cut off or
    // overlap.
    ExpectTextsWhole(*Form);
}

TEST_P(LookTest, TheConflictDialogShowsEveryCaptionWhole) {
    Form->ShowEditor();
    // Set up before the dialog opens: the handler examines the dialog while it is on screen, then
    // closes it with reject().
    TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
        Examine(shown, "conflict");
        shown.reject();
    });
    Conflict->ShowConflict("Mail with the signature",
                           "If you continue the hotkey combination for 'Notes' will not work.");
    // Without this, a dialog that never appeared would pass, because none of the checks would have
    // run.
    EXPECT_TRUE(answer.Done());
}

TEST_P(LookTest, TheBrowserPathDialogShowsEveryCaptionWhole) {
    Form->ShowEditor();
    // The same dialog class in its second use, with its own captions, so it is examined and
    // pictured separately.
    TModalAnswer<TfrmHotkeyError> answer([&](TfrmHotkeyError& shown) {
        Examine(shown, "browserpath");
        shown.reject();
    });
    Conflict->ShowBrowserPath();
    EXPECT_TRUE(answer.Done());
}

TEST_P(LookTest, TheAboutBoxShowsEveryCaptionWhole) {
    About->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(About.get()));
    Examine(*About, "about");
    // The links stay readable under the mouse too.
    for (const char* name : {"lblLink1", "lblLink2"}) {
        QWidget* link = About->findChild<QWidget*>(name);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(link, &enter);
        // Checked between enter and leave, while the hover colour is in force. The leave event
        // then resets this link before the next one gets its turn.
        ExpectReadable(*About);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
    }
    About->hide();
}

// A few texts of each window, in the language of the look.
TEST_P(LookTest, SpeaksTheUsersLanguage) {
    const bool german = GetParam().German;
    EXPECT_EQ(Form->findChild<QGroupBox*>("grpHotkey")->title(),
              german ? "Tastenkürzel bearbeiten" : "Edit hotkey");
    // text() keeps the "&" that marks the shortcut letter, so the expected strings contain it, and
    // the letter may differ between languages.
    EXPECT_EQ(Form->findChild<QLabel*>("lblDescription")->text(),
              german ? "&Beschreibung:" : "&Description:");
    EXPECT_EQ(Form->findChild<QToolButton*>("btnApply")->toolTip(),
              german ? "Übernehmen (Strg+S)" : "Apply (Ctrl+S)");
    EXPECT_EQ(Conflict->windowTitle(),
              german ? "Fehler bei der Tastenkombination" : "Hotkey combination error");
    EXPECT_EQ(About->findChild<QLabel*>("Label2")->text(),
              german ? "Besuchen Sie:" : "Please visit:");
    EXPECT_EQ(TrayProgram->TrayMenu().findChild<QAction*>("mnuExit")->text(),
              german ? "&Beenden" : "E&xit");
    // Stored names show in the language, and stay English in the entries.
    auto* actions = Form->findChild<QComboBox*>("cboActions");
    EXPECT_EQ(actions->itemText(0), german ? "Programm ausführen" : "Execute Program");
    // The item data holds the stored English name beside the translated text, so the two must not
    // be mixed up when an entry is written.
    EXPECT_EQ(actions->itemData(0).toString(), "Execute Program");
    EXPECT_EQ(actions->currentText(), german ? "Programm ausführen" : "Execute Program");
    auto* list = Form->findChild<TEntryList*>("lvwHotkeys");
    // Row 2 has the stored name "Shutdown" as its target and is translated; the target in row 0 is
    // a command line and has to appear exactly as entered.
    EXPECT_EQ(list->ShownText(2, TEntryList::colTarget), german ? "Herunterfahren" : "Shutdown");
    EXPECT_EQ(list->ShownText(2, TEntryList::colActive), german ? "Nein" : "No");
    EXPECT_EQ(list->ShownText(0, TEntryList::colTarget), "thunderbird -compose");
    // at() throws when there are fewer than three entries, which fails the test instead of reading
    // past the end.
    EXPECT_EQ(Form->Entries().at(2).Target, "Shutdown");
    EXPECT_EQ(Form->Entries().at(2).Action, "Exit Windows");
    // Qt's own texts too: the question's buttons.
    TModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
        // This text comes from Qt's own translation file, so it also shows that the second
        // translator is in use.
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), german ? "&Ja" : "&Yes");
        Examine(box, "question");
        box.reject();
    });
    Form->ShowEditor();
    // The typed letter changes the description, and closing with that change pending brings up the
    // question.
    QTest::keyClicks(Form->findChild<QLineEdit*>("edtDescription"), "x");
    Form->close();
    EXPECT_TRUE(answer.Done());
}

TEST_P(LookTest, TheTrayMenuItemsAreNamed) {
    QMenu& menu = TrayProgram->TrayMenu();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(accessible, nullptr);
    int named = 0;
    // The menu is examined through its accessible tree without being opened. Separators are
    // children too, but have nothing to name.
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        if (item->role() == QAccessible::Separator)
            continue;
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << i;
        ++named;
    }
    // The exact count keeps an empty menu from passing, and has to be changed whenever an item is
    // added or removed.
    EXPECT_EQ(named, 5); // Help, About, Edit, the hot key submenu, Exit
}

INSTANTIATE_TEST_SUITE_P(Looks, LookTest,
                         testing::Values(TLook{"8pt", 8, false}, TLook{"12pt", 12, false},
                                         TLook{"dark", 8, true}, TLook{"de", 8, false, true}),
                         [](const auto& info) {
                             // Turns the look's short name into a readable test suffix. A new look
                             // needs a branch of its own: the last one calls everything else
                             // "German", and googletest does not accept duplicate names.
                             const std::string name = info.param.Name;
                             return name == "8pt"    ? std::string("DesignFont")
                                    : name == "12pt" ? std::string("Font12pt")
                                    : name == "dark" ? std::string("Dark")
                                                     : std::string("German");
                         });

} // namespace

int main(int argc, char** argv) {
    // Takes googletest's own options out of argv before Qt reads the rest.
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests builds no fixture, so it works without a QApplication and therefore
    // without a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Must exist before the first fixture is built and outlive the last, since fonts, palettes and
    // widgets depend on it.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
