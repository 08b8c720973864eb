// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a definition file over and over, alternating two entry lists, until it is killed.
//   savecrash_helper FILE old|new|once
// Starts with the list named; writes one byte to standard output once its first save is done,
// so the killer knows the loop runs. With "once" it saves the old list a single time and ends.
#include "atomicfilestore.h"
#include "savecrash_lists.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    TAtomicFileStore store;
    const std::string path = argv[1];
    const std::string encodings[2] = {SaveCrashEncoding(false), SaveCrashEncoding(true)};
    if (std::strcmp(argv[2], "once") == 0)
        return store.Replace(path, encodings[0]).Ok ? 0 : 1;
    const unsigned long first = std::strcmp(argv[2], "new") == 0 ? 1 : 0;
    for (unsigned long round = first;; ++round) {
        if (!store.Replace(path, encodings[round % 2]).Ok)
            return 1;
        if (round == first && ::write(STDOUT_FILENO, "r", 1) != 1)
            return 1;
    }
}
