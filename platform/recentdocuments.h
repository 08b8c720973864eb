// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outcome.h"

// The desktop's shared list of recently used documents.
class TRecentDocuments {
public:
    virtual ~TRecentDocuments() = default;
    virtual TOutcome ClearRecentDocuments() = 0;
};
