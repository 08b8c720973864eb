// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "trash.h"

#include <string>

// The home trash as freedesktop.org lays it out, in dataHome/Trash
// (dataHome is $XDG_DATA_HOME).
class TFreedesktopTrash : public TTrash {
public:
    explicit TFreedesktopTrash(std::string dataHome);
    TOutcome EmptyTrash() override;

private:
    std::string FDataHome;
};
