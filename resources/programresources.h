// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The resources compiled into the program, by Qt resource path.
namespace ProgramResources {
inline constexpr const char* TrayIcon = ":/TRAYICON";        // 16 x 16, 16 colours
inline constexpr const char* MainIcon = ":/MAINICON";        // 64 x 64, 256 colours
inline constexpr const char* MainIconPng = ":/quorvane.png"; // the same, for the desktop
inline constexpr const char* TrayIconSettings = ":/TrayIconSettings";

// Empty when the program holds no resource of that path.
std::string Bytes(const char* path);
} // namespace ProgramResources
