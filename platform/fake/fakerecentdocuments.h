// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recentdocuments.h"

// Counts the requests to clear and answers each with the preset Result.
class TFakeRecentDocuments : public TRecentDocuments {
public:
    TOutcome ClearRecentDocuments() override {
        ++Cleared;
        return Result;
    }

    int Cleared = 0;
    TOutcome Result;
};
