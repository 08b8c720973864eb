// SPDX-License-Identifier: GPL-3.0-or-later
#include "programresources.h"

#include <QFile>

// Reads a compiled-in resource through QFile and copies its bytes by length, so zero bytes inside
// survive.
std::string ProgramResources::Bytes(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
