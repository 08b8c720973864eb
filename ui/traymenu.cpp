// SPDX-License-Identifier: GPL-3.0-or-later
#include "traymenu.h"

#include "storedtext.h"

#include <QAction>

namespace {

// Builds the tray popup and turns its clicks into signals. The fixed items are made once in the
// constructor, and the caption setters later replace their texts, translating the known English
// start. Hot key items take two stages: AddHotKeyItem collects them in a list, and opening the
// submenu turns the list into actions. FHotKeyItemsMade records whether list and actions agree.
QString TranslatedCaption(std::string_view english) {
    if (english == EditItemCaption)
        return TTrayMenu::tr("&Edit quorvane...");
    if (english == AboutItemCaption)
        return TTrayMenu::tr("&About...");
    // Callers pass one of three item captions, so what remains here is the help item.
    return TTrayMenu::tr("Quorvane &Help");
}

// The activation pass's caption with its fixed start in the user's language; the hot key hint
// after it stays as it is.
QString MenuCaption(const std::string& caption, std::string_view english) {
    const QString text = StoredText(caption);
    const QString start = StoredText(english);
    if (!text.startsWith(start))
        return text;
    // Both strings are decoded before measuring, so the cut is counted in QString characters, not
    // in bytes of the stored text.
    return TranslatedCaption(english) + text.mid(start.size());
}

} // namespace

TTrayMenu::TTrayMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("ppmTrayMenu");
    mnuHelp = AddItem("mnuHelp", TranslatedCaption(HelpItemCaption));
    mnuAbout = AddItem("mnuAbout", TranslatedCaption(AboutItemCaption));
    AddSeparator("mnuSeparator0");
    mnuEdit = AddItem("mnuEdit", TranslatedCaption(EditItemCaption));
    setDefaultAction(mnuEdit);
    mnuSeparator1 = AddSeparator("mnuSeparator1");
    mnuHotKeys = addMenu(tr("Quor&vane"));
    mnuHotKeys->setObjectName("mnuHotKeys");
    mnuHotKeys->menuAction()->setObjectName("mnuHotKeys");
    AddSeparator("mnuSeparator2");
    QAction* mnuExit = AddItem("mnuExit", tr("E&xit"));

    connect(mnuHelp, &QAction::triggered, this, &TTrayMenu::HelpClicked);
    connect(mnuAbout, &QAction::triggered, this, &TTrayMenu::AboutClicked);
    connect(mnuEdit, &QAction::triggered, this, &TTrayMenu::EditClicked);
    connect(mnuExit, &QAction::triggered, this, &TTrayMenu::ExitClicked);
    // The submenu's own signal covers its actions whenever they are made, so items rebuilt later
    // need no connection. The tag travels in the action's data.
    connect(mnuHotKeys, &QMenu::triggered, this,
            [this](QAction* item) { emit HotKeyItemClicked(item->data().toInt()); });
    connect(mnuHotKeys, &QMenu::aboutToShow, this, &TTrayMenu::MakeHotKeyItems);
    // Empty until the first activation pass fills it.
    SetHotKeyItemsVisible(false);
}

QAction* TTrayMenu::AddItem(const char* name, const QString& caption) {
    QAction* item = addAction(caption);
    item->setObjectName(name);
    return item;
}

QAction* TTrayMenu::AddSeparator(const char* name) {
    QAction* separator = addSeparator();
    separator->setObjectName(name);
    return separator;
}

void TTrayMenu::SetEditCaption(const std::string& caption) {
    mnuEdit->setText(MenuCaption(caption, EditItemCaption));
}

void TTrayMenu::SetAboutCaption(const std::string& caption) {
    mnuAbout->setText(MenuCaption(caption, AboutItemCaption));
}

void TTrayMenu::SetHelpCaption(const std::string& caption) {
    mnuHelp->setText(MenuCaption(caption, HelpItemCaption));
}

void TTrayMenu::ClearHotKeyItems() {
    mnuHotKeys->clear();
    FHotKeyItems.clear();
    // List and submenu are both empty now, so they agree and opening the submenu has nothing to
    // build.
    FHotKeyItemsMade = true;
}

void TTrayMenu::AddHotKeyItem(const std::string& caption, int tag) {
    FHotKeyItems.push_back({StoredText(caption), tag});
    FHotKeyItemsMade = false;
}

int TTrayMenu::HotKeyItemCount() const {
    // Counts the list, not the actions, so the number is right even before the submenu has been
    // opened.
    return static_cast<int>(FHotKeyItems.size());
}

void TTrayMenu::MakeHotKeyItems() {
    if (FHotKeyItemsMade)
        return;
    // Items may have been added since an earlier opening without a clear; keeping the old actions
    // would show those twice.
    mnuHotKeys->clear();
    for (const auto& [caption, tag] : FHotKeyItems)
        mnuHotKeys->addAction(caption)->setData(tag);
    FHotKeyItemsMade = true;
}

void TTrayMenu::SetHotKeyItemsVisible(bool visible) {
    mnuSeparator1->setVisible(visible);
    // The submenu's entry in this menu is its menuAction; setVisible on the submenu itself would
    // act on the popup window.
    mnuHotKeys->menuAction()->setVisible(visible);
}
