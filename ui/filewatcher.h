#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <optional>

// Tells when files change on disk by another hand than this program's. A save that replaces a
// file by rename ends a watch on the file itself, so its folder is watched as well, and what
// the file holds is compared with what the program last knew of it.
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
    // What each file held when last seen; nothing while it did not exist or could not be read.
    std::map<QString, std::optional<QByteArray>> FKnown;
};
