#include "filewatcher.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::optional<QByteArray> Content(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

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
    FKnown[path] = Content(path);
    WatchPaths(path);
}

void TFileWatcher::Remember(const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (FKnown.contains(path))
        FKnown[path] = Content(path);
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
        WatchPaths(path);
        std::optional<QByteArray> now = Content(path);
        if (now == known)
            continue;
        known = std::move(now);
        emit Changed(path);
    }
}
