// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outcome.h"

// The user's recycle bin.
class TTrash {
public:
    virtual ~TTrash() = default;
    // Deletes everything in it, files and folders, for good.
    virtual TOutcome EmptyTrash() = 0;
};
