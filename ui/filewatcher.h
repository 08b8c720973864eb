// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <ctime>
#include <map>
#include <optional>
#include <sys/types.h>

// Tells when files change on disk by another hand than this program's. A save that replaces a
// file by rename ends a watch on the file itself, so its folder is watched as well, and what
// the file's identity, size and time are compared with what the program last knew of them (never
// its bytes: reading a FIFO or a device put there would block or never end).
class TFileWatcher : public QObject {
    Q_OBJECT

public:
    // How long the folder must stay quiet before the files are read: a save is several steps.
    static constexpr int SettleMs = 100;

    explicit TFileWatcher(QObject* parent = nullptr);

    // Watches the file, which need not exist yet, from what it holds now.
    void Watch(const QString& fileName);
    // The file holds what this program itself has just written.
    void Remember(const QString& fileName);

signals:
    void Changed(const QString& fileName);

private:
    void WatchPaths(const QString& fileName);
    void Check();

    QFileSystemWatcher FWatcher;
    QTimer FSettle;
    struct TStamp {
        dev_t Device;
        ino_t Inode;
        off_t Size;
        timespec Modified;
        bool operator==(const TStamp& other) const;
    };
    static std::optional<TStamp> StampOf(const QString& fileName);

    // What each file was when last seen; nothing while it did not exist.
    std::map<QString, std::optional<TStamp>> FKnown;
};
