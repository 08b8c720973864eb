// SPDX-License-Identifier: GPL-3.0-or-later
#include "freedesktoptrash.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Empties the trash in three passes: the items in files, then the info entries whose item is gone,
// then directorysizes. The second pass depends on the first, since it looks at what is left in
// files. A failed deletion does not stop the others; Note keeps the first error with its path and
// ignores later ones.
void Note(TOutcome& result, const fs::path& path, const std::error_code& error) {
    if (error && result.Ok)
        result = {false, path.string() + ": " + error.message()};
}

} // namespace

TFreedesktopTrash::TFreedesktopTrash(std::string dataHome) : FDataHome(std::move(dataHome)) {}

TOutcome TFreedesktopTrash::EmptyTrash() {
    TOutcome result;
    const fs::path trash = fs::path(FDataHome) / "Trash";
    const fs::path files = trash / "files";
    const fs::path info = trash / "info";
    std::error_code error;

    // remove_all deletes a symbolic link itself, never what it points to.
    for (fs::directory_iterator entry(files, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code removeError;
        fs::remove_all(entry->path(), removeError);
        Note(result, entry->path(), removeError);
    }
    // A missing directory means there is nothing to delete, so it is not reported as a failure.
    if (error != std::errc::no_such_file_or_directory)
        Note(result, files, error);

    // An item that could not be deleted keeps its info file, so it stays listed in the trash.
    error.clear();
    for (fs::directory_iterator entry(info, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto name = entry->path().filename();
        std::error_code existsError;
        // For "a.txt.trashinfo" the stem is "a.txt", the item's name in files. symlink_status does
        // not follow links, so a dangling link still counts as present.
        if (name.extension() == ".trashinfo" &&
            fs::symlink_status(files / name.stem(), existsError).type() != fs::file_type::not_found)
            continue;
        std::error_code removeError;
        fs::remove_all(entry->path(), removeError);
        Note(result, entry->path(), removeError);
    }
    if (error != std::errc::no_such_file_or_directory)
        Note(result, info, error);

    error.clear();
    // Removing a file that does not exist sets no error, so a trash without it still succeeds.
    fs::remove(trash / "directorysizes", error);
    Note(result, trash / "directorysizes", error);
    return result;
}
