#pragma once

#include "filestore.h"

// The desktop's shared list of recently used documents.
class TRecentDocuments {
public:
    virtual ~TRecentDocuments() = default;
    virtual TFileResult ClearRecentDocuments() = 0;
};
