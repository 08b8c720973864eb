// SPDX-License-Identifier: GPL-3.0-or-later
#include "filewatcher.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

// Watch and Remember store a stamp for each absolute path. Folder and file events restart one
// single-shot timer, whose timeout runs Check; that takes fresh stamps and emits Changed for paths
// whose stamp differs. Remember has to follow this program's own save before the timer runs out,
// or that save is reported too.
bool TFileWatcher::TStamp::operator==(const TStamp& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
}

std::optional<TFileWatcher::TStamp> TFileWatcher::StampOf(const QString& fileName) {
    struct stat status {};
    // A missing file and one that stat cannot examine both give nullopt, so Check sees no
    // difference between them.
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return std::nullopt;
    return TStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

TFileWatcher::TFileWatcher(QObject* parent) : QObject(parent) {
    FSettle.setSingleShot(true);
    FSettle.setInterval(SettleMs);
    connect(&FSettle, &QTimer::timeout, this, &TFileWatcher::Check);
    // Each event starts the wait again, so a save is read once it is complete.
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, &FSettle,
            qOverload<>(&QTimer::start));
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, &FSettle, qOverload<>(&QTimer::start));
}

void TFileWatcher::Watch(const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    FKnown[path] = StampOf(path);
    WatchPaths(path);
}

void TFileWatcher::Remember(const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // A path never given to Watch is ignored.
    if (FKnown.contains(path))
        FKnown[path] = StampOf(path);
}

// The folder sees files come, go and be renamed; the file itself sees writes in place.
void TFileWatcher::WatchPaths(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() && !FWatcher.directories().contains(folder))
        FWatcher.addPath(folder);
    if (QFileInfo::exists(path) && !FWatcher.files().contains(path))
        FWatcher.addPath(path);
}

void TFileWatcher::Check() {
    for (auto& [path, known] : FKnown) {
        // A file replaced by rename has lost its watch, so it is added again here.
        WatchPaths(path);
        const std::optional<TStamp> now = StampOf(path);
        if (now == known)
            continue;
        // Stored before the signal, so one change is told once.
        known = now;
        emit Changed(path);
    }
}
