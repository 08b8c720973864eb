// SPDX-License-Identifier: GPL-3.0-or-later
#include "xbelrecentdocuments.h"

#include <filesystem>
#include <system_error>
#include <utility>

const std::string_view EmptyXbelList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n";

TXbelRecentDocuments::TXbelRecentDocuments(std::string fileName, TFileStore& store)
    : FFileName(std::move(fileName)), FStore(store) {}

TOutcome TXbelRecentDocuments::ClearRecentDocuments() {
    // Through links: a list linked to /dev/null, or to nothing, is the user's way of keeping
    // none, and there is nothing to clear.
    std::error_code error;
    const auto status = std::filesystem::status(FFileName, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    if (error)
        return {false, FFileName + ": " + error.message()};
    if (status.type() != std::filesystem::file_type::regular)
        return {};
    return FStore.Replace(FFileName, EmptyXbelList);
}
