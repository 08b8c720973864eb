// SPDX-License-Identifier: GPL-3.0-or-later
#include "storedtext.h"

#include <QStringDecoder>

QString StoredText(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(view);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("windows-1252", QStringConverter::Flag::Stateless);
    // Qt without ICU knows no code pages; Latin-1 differs from it only in 0x80 to 0x9F.
    return windows1252.isValid() ? QString(windows1252(view)) : QString::fromLatin1(view);
}
