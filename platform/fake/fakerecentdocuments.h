#pragma once

#include "recentdocuments.h"

class TFakeRecentDocuments : public TRecentDocuments {
public:
    TFileResult ClearRecentDocuments() override {
        ++Cleared;
        return Result;
    }

    int Cleared = 0;
    TFileResult Result;
};
