// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// A logging category of one source file. Each shows warnings and worse unless QT_LOGGING_RULES
// asks for more.
#define QUORVANE_LOGGING_CATEGORY(name, id)                                                        \
    namespace {                                                                                    \
    Q_LOGGING_CATEGORY(name, id, QtWarningMsg)                                                     \
    }
