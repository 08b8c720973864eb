// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filestore.h"
#include "recentdocuments.h"

#include <string>
#include <string_view>

// The XBEL list of recently used documents that GTK, Qt and KDE programs share
// ($XDG_DATA_HOME/recently-used.xbel).
class TXbelRecentDocuments : public TRecentDocuments {
public:
    TXbelRecentDocuments(std::string fileName, TFileStore& store);
    // Rewrites the list with no bookmarks; a missing list stays missing, and a link to what is
    // not a regular file stays as it is.
    TOutcome ClearRecentDocuments() override;

private:
    std::string FFileName;
    TFileStore& FStore;
};

extern const std::string_view EmptyXbelList;
