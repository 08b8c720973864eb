#pragma once

#include "trash.h"

class TFakeTrash : public TTrash {
public:
    TFileResult EmptyTrash() override {
        ++Emptied;
        return Result;
    }

    int Emptied = 0;
    TFileResult Result;
};
