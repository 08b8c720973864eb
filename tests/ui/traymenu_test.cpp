// SPDX-License-Identifier: GPL-3.0-or-later
#include "activation.h"
#include "fakefilestore.h"
#include "traymenu.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tests the tray menu by running activation passes over definition lists and clicking the
// resulting items with simulated mouse events. Activate() encodes the entries into a fake file
// store and has ActivateDefinitions() fill the menu, with this registrar echoing each key it is
// asked for. The tests then look items up by object name and check captions, visibility, tags and
// emitted signals.
class TNullRegistrar : public THotKeyRegistrar {
public:
    void ClearEntries() override {}
    TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) override {
        return {modifiers, keyCode, true};
    }
    TSysHotKeyItem Entry(int /*index*/) const override { return {0, 0, true}; }
};

// Active defaults to "Yes", so a test names the last field only to switch an entry off.
THotKeyEntry Entry(std::string description, std::string action, std::string target,
                   std::string hotkey, std::string active = "Yes") {
    return {std::move(description), std::move(action), std::move(target), std::move(hotkey),
            std::move(active)};
}

// The hot key submenu, with its items made as opening it makes them.
QMenu* HotKeyMenu(TTrayMenu& menu) {
    // The submenu and the action that opens it share this object name; the type given to findChild
    // picks between them. Emitting aboutToShow by hand builds the items without putting a window
    // on screen.
    auto* submenu = menu.findChild<QMenu*>("mnuHotKeys");
    emit submenu->aboutToShow();
    return submenu;
}

// Gives null when no action has the name.
QAction* Item(TTrayMenu& menu, const char* name) {
    return menu.findChild<QAction*>(name);
}

} // namespace

class TrayMenuTest : public QObject {
    Q_OBJECT

private:
    // The store and registrar last for one pass only, while the menu and FCommands live on after
    // it. Calling this again on the same menu replaces what the previous pass put there.
    void Activate(TTrayMenu& menu, const std::vector<THotKeyEntry>& entries) {
        TFakeFileStore files;
        files.Files["quorvane.def"] = EncodeDefinitionFile(entries);
        TNullRegistrar registrar;
        ActivateDefinitions("quorvane.def", files, FCommands, registrar, menu);
    }
    // popup() returns at once, where exec() would block the test. The item's geometry is read only
    // after the menu is exposed, and the pointer moves there first so that the menu has the item
    // under it when the click arrives. A failed QVERIFY leaves this helper only, not the test that
    // called it.
    void ClickItem(QMenu& menu, QAction* item) {
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QPoint where = menu.actionGeometry(item).center();
        QTest::mouseMove(&menu, where);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, where);
    }

    TCommandList FCommands;

private slots:
    void itemsInOrderWithNamesAndCaptions() {
        TTrayMenu menu;
        QCOMPARE(menu.objectName(), "ppmTrayMenu");
        struct TExpected {
            const char* Name;
            const char* Caption;
            bool Visible;
        };
        // A null caption marks a separator. The submenu and the separator above it start hidden
        // because no pass has added a hot key item yet.
        const TExpected expected[] = {
            {"mnuHelp", "Quorvane &Help", true}, {"mnuAbout", "&About...", true},
            {"mnuSeparator0", nullptr, true},    {"mnuEdit", "&Edit quorvane...", true},
            {"mnuSeparator1", nullptr, false},   {"mnuHotKeys", "Quor&vane", false},
            {"mnuSeparator2", nullptr, true},    {"mnuExit", "E&xit", true},
        };
        const auto actions = menu.actions();
        // Stops the test on a mismatch, which keeps the indexing into expected within range.
        QCOMPARE(actions.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const auto& e = expected[i];
            QCOMPARE(actions[i]->objectName(), e.Name);
            QCOMPARE(actions[i]->isSeparator(), e.Caption == nullptr);
            if (e.Caption)
                QCOMPARE(actions[i]->text(), e.Caption);
            QCOMPARE(actions[i]->isVisible(), e.Visible);
        }
        QCOMPARE(menu.defaultAction(), Item(menu, "mnuEdit"));
        QCOMPARE(Item(menu, "mnuHotKeys")->menu(), HotKeyMenu(menu));
        QCOMPARE(menu.HotKeyItemCount(), 0);
    }

    void passFillsAndEmptiesTheMenu() {
        TTrayMenu menu;
        // The About, Help and Editor entries put their keys on the fixed items, leaving only A and
        // C for the submenu.
        Activate(menu, {
                           Entry("A", "Execute Program", "a.sh", "Ctrl+Alt+1"),
                           Entry("About", "Display About Box", "", "Ctrl+Alt+A"),
                           Entry("Help", "Quorvane Help", "", "Win+F1"),
                           Entry("Editor", "Display Quorvane Editor", "", "Ctrl+E"),
                           Entry("C", "Play Multimedia or Internet", "http://c", "Shift+F2"),
                       });
        QCOMPARE(Item(menu, "mnuHelp")->text(), "Quorvane &Help\tWin+F1");
        QCOMPARE(Item(menu, "mnuAbout")->text(), "&About...\tCtrl+Alt+A");
        QCOMPARE(Item(menu, "mnuEdit")->text(), "&Edit quorvane...\tCtrl+E");
        const auto items = HotKeyMenu(menu)->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), "A\tCtrl+Alt+1");
        QCOMPARE(items[0]->data().toInt(), 0);
        QCOMPARE(items[1]->text(), "C\tShift+F2");
        // The tag is the entry's position in the definition list, not its row in the submenu: C is
        // in row 1 but was entry 4.
        QCOMPARE(items[1]->data().toInt(), 4);
        // The key is only caption text after the tab; no real QAction shortcut is set.
        for (QAction* item : items)
            QVERIFY(item->isEnabled() && !item->isCheckable() && item->shortcut().isEmpty());
        QVERIFY(Item(menu, "mnuHotKeys")->isVisible());
        QVERIFY(Item(menu, "mnuSeparator1")->isVisible());

        // QPointer turns null when its object is deleted, so this shows that the next pass
        // destroys the old items and does not merely hide them.
        QPointer<QAction> old = items[0];
        // The sole entry is inactive, so the submenu and its separator hide again and the fixed
        // captions lose their keys.
        Activate(menu, {Entry("A", "Execute Program", "a.sh", "Ctrl+Alt+1", "No")});
        QVERIFY(old.isNull());
        QCOMPARE(menu.HotKeyItemCount(), 0);
        QVERIFY(!Item(menu, "mnuHotKeys")->isVisible());
        QVERIFY(!Item(menu, "mnuSeparator1")->isVisible());
        QCOMPARE(Item(menu, "mnuHelp")->text(), "Quorvane &Help");
        QCOMPARE(Item(menu, "mnuAbout")->text(), "&About...");
        QCOMPARE(Item(menu, "mnuEdit")->text(), "&Edit quorvane...");
    }

    void clickedHotKeyItemReportsItsTag() {
        TTrayMenu menu;
        Activate(menu, {
                           Entry("A", "Execute Program", "a.sh", "Ctrl+1"),
                           Entry("B", "Empty Recycle Bin", "", "Ctrl+2"),
                           Entry("C", "Execute Program", "c.sh", "Ctrl+3"),
                       });
        QSignalSpy clicked(&menu, &TTrayMenu::HotKeyItemClicked);
        QMenu& hotKeys = *HotKeyMenu(menu);
        // B gets no submenu item, so row 1 is C, whose tag is 2. A row number or B's tag would
        // both read 1.
        ClickItem(hotKeys, hotKeys.actions().at(1));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 2);
    }

    void clickedFixedItemReportsIt_data() {
        QTest::addColumn<QString>("name");
        // Index into the spies array of the test below; its order must match these rows.
        QTest::addColumn<int>("signal");
        QTest::newRow("help") << "mnuHelp" << 0;
        QTest::newRow("about") << "mnuAbout" << 1;
        QTest::newRow("edit") << "mnuEdit" << 2;
        QTest::newRow("exit") << "mnuExit" << 3;
    }
    void clickedFixedItemReportsIt() {
        QFETCH(QString, name);
        QFETCH(int, signal);
        TTrayMenu menu;
        QSignalSpy help(&menu, &TTrayMenu::HelpClicked);
        QSignalSpy about(&menu, &TTrayMenu::AboutClicked);
        QSignalSpy edit(&menu, &TTrayMenu::EditClicked);
        QSignalSpy exit(&menu, &TTrayMenu::ExitClicked);
        QSignalSpy hotKey(&menu, &TTrayMenu::HotKeyItemClicked);
        ClickItem(menu, Item(menu, name.toUtf8().constData()));
        const QSignalSpy* spies[] = {&help, &about, &edit, &exit};
        // Exactly one spy may have fired, and only once; the other fixed items must stay silent.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(spies[i]->size(), i == signal ? 1 : 0);
        QCOMPARE(hotKey.size(), 0);
    }
};

// The test class with Q_OBJECT is defined in this source file, so its moc output has to be
// included here.
QTEST_MAIN(TrayMenuTest)
#include "traymenu_test.moc"
