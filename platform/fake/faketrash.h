// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "trash.h"

// Counts the requests to empty and answers with the preset Result.
class TFakeTrash : public TTrash {
public:
    TOutcome EmptyTrash() override {
        ++Emptied;
        return Result;
    }

    int Emptied = 0;
    TOutcome Result;
};
