// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view EditItemCaption = "&Edit quorvane...";
inline constexpr std::string_view AboutItemCaption = "&About...";
inline constexpr std::string_view HelpItemCaption = "Quorvane &Help";

// What the activation pass sets on the tray menu: the hot key hints of three fixed items and the
// hot key submenu. A caption's text after a TAB shows in the place of a shortcut.
class TActivationMenu {
public:
    virtual ~TActivationMenu() = default;
    virtual void SetEditCaption(const std::string& caption) = 0;
    virtual void SetAboutCaption(const std::string& caption) = 0;
    virtual void SetHelpCaption(const std::string& caption) = 0;
    // Removes and frees every item of the hot key submenu.
    virtual void ClearHotKeyItems() = 0;
    // A click on the item executes the command whose index is the tag.
    virtual void AddHotKeyItem(const std::string& caption, int tag) = 0;
    virtual int HotKeyItemCount() const = 0;
    // The submenu and the separator above it together.
    virtual void SetHotKeyItemsVisible(bool visible) = 0;
};
