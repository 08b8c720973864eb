// SPDX-License-Identifier: GPL-3.0-or-later
#include "busaccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket file, as a bus daemon leaves one.
bool MakeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name as long as sun_path is refused too, since the zeroed array must keep one zero byte
    // after it.
    if (fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    // bind creates the socket file, and the file stays after the descriptor is closed, so the
    // check has only paths and permissions to judge by.
    const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

constexpr auto OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto Everyone = OwnerOnly | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;

TEST(BusAccess, OnlyASocketFileNoOtherUserMayReachCounts) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString closed = root.filePath("closed");
    const QString open = root.filePath("open");
    ASSERT_TRUE(QDir().mkdir(closed) && QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(closed, OwnerOnly) && QFile::setPermissions(open, Everyone));
    ASSERT_TRUE(MakeSocket(closed + "/bus") && MakeSocket(open + "/bus") &&
                MakeSocket(open + "/own"));
    // closed/bus is open to everyone, so only its folder shields it; open/own is shielded only by
    // its own mode; open/bus by neither.
    ASSERT_TRUE(QFile::setPermissions(closed + "/bus", Everyone) &&
                QFile::setPermissions(open + "/bus", Everyone) &&
                QFile::setPermissions(open + "/own", OwnerOnly));
    // The link lies in the open folder but leads to the closed one, so the answer has to come from
    // the link's target.
    ASSERT_TRUE(QFile::link(closed + "/bus", open + "/link"));
    // Address values may carry bytes as a percent sign and two hex digits, so each slash becomes
    // %2f.
    const QString escaped = QString(closed + "/bus").replace("/", "%2f");

    // An address may list several buses separated by semicolons, and one open entry makes the
    // whole list not private. What names no existing socket file, such as an abstract or network
    // address, is not private either.
    const struct {
        const char* Name;
        QString Address;
        bool Private;
    } rows[] = {
        {"in a folder only this user enters", "unix:path=" + closed + "/bus,guid=1", true},
        {"escaped", "unix:path=" + escaped, true},
        {"a link to such a socket", "unix:path=" + open + "/link", true},
        {"a socket only this user writes", "unix:path=" + open + "/own", true},
        {"in a folder everyone enters", "unix:path=" + open + "/bus", false},
        {"one of two open", "unix:path=" + closed + "/bus;unix:path=" + open + "/bus", false},
        {"missing", "unix:path=" + closed + "/none", false},
        {"abstract", "unix:abstract=/tmp/dbus-x,guid=1", false},
        {"network", "tcp:host=localhost,port=4000", false},
        {"no address", "", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OnlyThisUserReachesBus(row.Address), row.Private) << row.Name;
}

} // namespace
