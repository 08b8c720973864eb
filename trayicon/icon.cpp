// SPDX-License-Identifier: GPL-3.0-or-later
#include "icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>

#include <cstdint>

namespace {
// Checks, stores and decodes icon files. LoadFromBytes looks only at the header and the
// directory's length before SetBytes keeps the bytes and raises OnChange; the images themselves
// are decoded in ToQIcon.
constexpr std::size_t HeaderSize = 6;
constexpr std::size_t DirectoryEntrySize = 16;

// Low byte first: 01 02 gives 0x0201, or 513. The casts keep bytes of 0x80 and above from turning
// negative; callers make sure that at + 1 is in range.
std::uint16_t Word(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}
} // namespace

void TIcon::Assign(const TIcon* source) {
    SetBytes(source ? source->FBytes : std::string());
}

void TIcon::LoadFromBytes(std::string_view bytes) {
    if (bytes.size() < HeaderSize)
        throw EInvalidIcon("icon header cut short");
    // Type 1 is an icon, 0 the older stock icon; 2 would be a cursor.
    const std::uint16_t type = Word(bytes, 2);
    if (type != 0 && type != 1)
        throw EInvalidIcon("not an icon");
    const std::size_t images = Word(bytes, 4);
    // Two images need 6 + 2 * 16 = 38 bytes; a directory of no images passes with 6.
    if (bytes.size() < HeaderSize + images * DirectoryEntrySize)
        throw EInvalidIcon("icon directory cut short");
    SetBytes(std::string(bytes));
}

std::string TIcon::SaveToBytes() const {
    if (Empty())
        throw EInvalidIcon("empty icon");
    return FBytes;
}

QIcon TIcon::ToQIcon() const {
    QIcon icon;
    if (Empty())
        return icon;
    QByteArray data(FBytes.data(), static_cast<qsizetype>(FBytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        // A failed jump ends the loop but keeps the images already added.
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void TIcon::SetBytes(std::string bytes) {
    // Stored first, so that an OnChange handler sees the new picture.
    FBytes = std::move(bytes);
    if (OnChange)
        OnChange();
}
