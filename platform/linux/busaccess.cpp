// SPDX-License-Identifier: GPL-3.0-or-later
#include "busaccess.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool OnlyOwnerMay(const QByteArray& path, mode_t othersBits) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && status.st_uid == ::geteuid() &&
           (status.st_mode & othersBits) == 0;
}

// The value of key in one address, "unix:path=/run/user/1000/bus,guid=...", %-escapes undone.
QString AddressValue(const QString& address, const QString& key) {
    const QString parameters = address.section(':', 1);
    for (const QString& pair : parameters.split(',')) {
        if (pair.section('=', 0, 0) == key)
            return QUrl::fromPercentEncoding(pair.section('=', 1).toUtf8());
    }
    return {};
}

bool OnlyThisUserReachesSocket(const QString& address) {
    if (address.section(':', 0, 0) != QStringLiteral("unix"))
        return false;
    const QString path = AddressValue(address, QStringLiteral("path"));
    if (path.isEmpty())
        return false; // abstract sockets know no file permissions
    const QFileInfo socket(path);
    const QString target = socket.canonicalFilePath();
    if (target.isEmpty())
        return false;
    // Connecting takes write permission on the socket and search permission on its folder.
    return OnlyOwnerMay(QFile::encodeName(target), S_IWGRP | S_IWOTH) ||
           OnlyOwnerMay(QFile::encodeName(QFileInfo(target).absolutePath()), S_IRWXG | S_IRWXO);
}

} // namespace

QString SessionBusAddress() {
    if (const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        !address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

bool OnlyThisUserReachesBus(const QString& address) {
    // libdbus tries the addresses in turn; any of them may be the one in use.
    const QStringList addresses = address.split(';', Qt::SkipEmptyParts);
    if (addresses.isEmpty())
        return false;
    for (const QString& one : addresses)
        if (!OnlyThisUserReachesSocket(one))
            return false;
    return true;
}
