// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "activationmenu.h"

#include <QMenu>
#include <QString>

#include <vector>

class QAction;

// The tray popup menu ppmTrayMenu; also the context menu of the editor's entry list. Clicks are
// only reported here; the main window decides what they do.
class TTrayMenu : public QMenu, public TActivationMenu {
    Q_OBJECT

public:
    explicit TTrayMenu(QWidget* parent = nullptr);

    void SetEditCaption(const std::string& caption) override;
    void SetAboutCaption(const std::string& caption) override;
    void SetHelpCaption(const std::string& caption) override;
    void ClearHotKeyItems() override;
    void AddHotKeyItem(const std::string& caption, int tag) override;
    int HotKeyItemCount() const override;
    void SetHotKeyItemsVisible(bool visible) override;

signals:
    void HelpClicked();
    void AboutClicked();
    void EditClicked();
    void ExitClicked();
    // A hot key submenu item: the tag is the index of the command to execute.
    void HotKeyItemClicked(int tag);

private:
    struct THotKeyItem {
        QString Caption;
        int Tag;
    };
    // Each added menu action costs time in proportion to the actions already there, so the
    // items are made only when the submenu opens, not by every activation pass.
    void MakeHotKeyItems();
    QAction* AddItem(const char* name, const QString& caption);
    QAction* AddSeparator(const char* name);

    QAction* mnuHelp;
    QAction* mnuAbout;
    QAction* mnuEdit;
    QAction* mnuSeparator1;
    QMenu* mnuHotKeys;
    std::vector<THotKeyItem> FHotKeyItems;
    bool FHotKeyItemsMade = true; // the submenu's actions are FHotKeyItems
};
