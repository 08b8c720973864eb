// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

class TAnimatedTrayIcon;

// The stored settings of the program's tray icon: a list of (name, value) pairs in the tagged
// value encoding, the value of an Icons block being binary.
namespace TrayIconSettings {
inline constexpr std::string_view Active = "Active";
inline constexpr std::string_view IconData = "Icon.Data";
inline constexpr std::string_view AnimationIcons = "Animation.Icons";
inline constexpr std::string_view Hint = "Hint";
inline constexpr std::string_view RepeatCount = "RepeatCount";
} // namespace TrayIconSettings

// Sets the stored settings on the tray icon between BeginLoading and Loaded, so an icon stored
// as Active enters the tray once, with everything in place. Damaged or cut-short settings stop
// the reading and keep what was read before; false then.
bool LoadTrayIconSettings(TAnimatedTrayIcon& trayIcon, std::string_view bytes);
