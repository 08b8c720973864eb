// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The pictures of the editor's button bar, drawn here rather than shipped as files.
enum class TToolbarPicture { Add, Delete, Apply, Close, BrowserPath, Help };

inline constexpr int ToolbarPictureSize = 36;

QIcon ToolbarPicture(TToolbarPicture picture);
