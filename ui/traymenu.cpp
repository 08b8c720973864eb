#include "traymenu.h"

#include "storedtext.h"

#include <QAction>

TTrayMenu::TTrayMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("ppmTrayMenu");
    mnuHelp = AddItem("mnuHelp", HelpItemCaption);
    mnuAbout = AddItem("mnuAbout", AboutItemCaption);
    AddSeparator("mnuSeparator0");
    mnuEdit = AddItem("mnuEdit", EditItemCaption);
    setDefaultAction(mnuEdit);
    mnuSeparator1 = AddSeparator("mnuSeparator1");
    mnuHotKeys = addMenu("Quor&vane");
    mnuHotKeys->setObjectName("mnuHotKeys");
    mnuHotKeys->menuAction()->setObjectName("mnuHotKeys");
    AddSeparator("mnuSeparator2");
    QAction* mnuExit = AddItem("mnuExit", "E&xit");

    connect(mnuHelp, &QAction::triggered, this, &TTrayMenu::HelpClicked);
    connect(mnuAbout, &QAction::triggered, this, &TTrayMenu::AboutClicked);
    connect(mnuEdit, &QAction::triggered, this, &TTrayMenu::EditClicked);
    connect(mnuExit, &QAction::triggered, this, &TTrayMenu::ExitClicked);
    connect(mnuHotKeys, &QMenu::triggered, this,
            [this](QAction* item) { emit HotKeyItemClicked(item->data().toInt()); });
    connect(mnuHotKeys, &QMenu::aboutToShow, this, &TTrayMenu::MakeHotKeyItems);
    // Empty until the first activation pass fills it.
    SetHotKeyItemsVisible(false);
}

QAction* TTrayMenu::AddItem(const char* name, std::string_view caption) {
    QAction* item = addAction(StoredText(caption));
    item->setObjectName(name);
    return item;
}

QAction* TTrayMenu::AddSeparator(const char* name) {
    QAction* separator = addSeparator();
    separator->setObjectName(name);
    return separator;
}

void TTrayMenu::SetEditCaption(const std::string& caption) {
    mnuEdit->setText(StoredText(caption));
}

void TTrayMenu::SetAboutCaption(const std::string& caption) {
    mnuAbout->setText(StoredText(caption));
}

void TTrayMenu::SetHelpCaption(const std::string& caption) {
    mnuHelp->setText(StoredText(caption));
}

void TTrayMenu::ClearHotKeyItems() {
    mnuHotKeys->clear();
    FHotKeyItems.clear();
    FHotKeyItemsMade = true;
}

void TTrayMenu::AddHotKeyItem(const std::string& caption, int tag) {
    FHotKeyItems.push_back({StoredText(caption), tag});
    FHotKeyItemsMade = false;
}

int TTrayMenu::HotKeyItemCount() const {
    return static_cast<int>(FHotKeyItems.size());
}

void TTrayMenu::MakeHotKeyItems() {
    if (FHotKeyItemsMade)
        return;
    mnuHotKeys->clear();
    for (const auto& [caption, tag] : FHotKeyItems)
        mnuHotKeys->addAction(caption)->setData(tag);
    FHotKeyItemsMade = true;
}

void TTrayMenu::SetHotKeyItemsVisible(bool visible) {
    mnuSeparator1->setVisible(visible);
    mnuHotKeys->menuAction()->setVisible(visible);
}
