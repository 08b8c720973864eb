// SPDX-License-Identifier: GPL-3.0-or-later
#include "valuestream.h"

#include <limits>

// Decodes and encodes tagged values over a flat run of bytes. A read notes where the value starts,
// takes the tag with ReadByte and then the payload with ReadUnsigned or ReadBytes, handing the
// start along so that an error names the value and not the byte that failed. FPosition only moves
// forward: a failed read does not rewind it. The writer appends the same layout to FBytes, so
// values must be read back in the order in which they were written.
std::uint8_t TValueReader::ReadByte(std::size_t valueStart) {
    if (FPosition >= FBytes.size())
        throw EReadError("unexpected end of data", valueStart);
    return static_cast<std::uint8_t>(FBytes[FPosition++]);
}

// Builds the value from its lowest byte up: 0x34 0x12 gives 0x1234. Width is at most 4, the size
// of the result. FPosition never passes the end, so the subtraction in the check cannot wrap,
// whereas adding width to the position could.
std::uint32_t TValueReader::ReadUnsigned(std::size_t width, std::size_t valueStart) {
    if (FBytes.size() - FPosition < width)
        throw EReadError("unexpected end of data", valueStart);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(FBytes[FPosition + i]))
                 << (8 * i);
    FPosition += width;
    return value;
}

std::string_view TValueReader::ReadBytes(std::uint32_t length, std::size_t valueStart) {
    // Checked before anything is allocated, so a damaged length costs nothing.
    if (FBytes.size() - FPosition < length)
        throw EReadError("length runs past the end of data", valueStart);
    // A view, not a copy: it is valid only as long as the bytes the reader was built over.
    const auto bytes = FBytes.substr(FPosition, length);
    FPosition += length;
    return bytes;
}

// The cast to the narrow signed type comes before the widening and carries the sign: payload 0xFE
// under vaInt8 gives -2, where a plain widening would give 254.
std::int32_t TValueReader::ReadInteger() {
    const auto start = FPosition;
    switch (ReadByte(start)) {
    case vaInt8:
        return static_cast<std::int8_t>(ReadUnsigned(1, start));
    case vaInt16:
        return static_cast<std::int16_t>(ReadUnsigned(2, start));
    case vaInt32:
        return static_cast<std::int32_t>(ReadUnsigned(4, start));
    default:
        throw EReadError("integer expected", start);
    }
}

std::string TValueReader::ReadString() {
    return std::string(ReadStringView());
}

std::string_view TValueReader::ReadStringView() {
    const auto start = FPosition;
    std::uint32_t length = 0;
    switch (ReadByte(start)) {
    case vaString:
        length = ReadUnsigned(1, start);
        break;
    case vaLString:
        length = ReadUnsigned(4, start);
        // The four-byte length counts as signed, so 0xFFFFFFFF is refused as -1 before the bounds
        // check. A one-byte length cannot get this high.
        if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            throw EReadError("negative string length", start);
        break;
    default:
        throw EReadError("string expected", start);
    }
    return ReadBytes(length, start);
}

bool TValueReader::ReadBoolean() {
    return ReadByte(FPosition) == vaTrue;
}

std::string TValueReader::ReadBinary() {
    const auto start = FPosition;
    if (ReadByte(start) != vaBinary)
        throw EReadError("binary value expected", start);
    const auto length = ReadUnsigned(4, start);
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw EReadError("negative binary length", start);
    return std::string(ReadBytes(length, start));
}

void TValueReader::ReadListBegin() {
    const auto start = FPosition;
    if (ReadByte(start) != vaList)
        throw EReadError("list begin expected", start);
}

void TValueReader::ReadListEnd() {
    const auto start = FPosition;
    if (ReadByte(start) != vaNull)
        throw EReadError("end of list expected", start);
}

// The position stays put, so after a true result ReadListEnd must still consume the terminator.
bool TValueReader::EndOfList() {
    if (FPosition >= FBytes.size())
        throw EReadError("unexpected end of data", FPosition);
    return FBytes[FPosition] == static_cast<char>(vaNull);
}

// Width may be at most 4, the size of the local buffer.
void TValueWriter::WriteUnsigned(std::uint32_t value, std::size_t width) {
    char bytes[4];
    for (std::size_t i = 0; i < width; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    FBytes.append(bytes, width);
}

// The limits are those of the signed forms: 127 fits vaInt8, but 128 takes vaInt16, because the
// single byte 0x80 would read back as -128. Negative values keep their two's complement low bytes,
// so -2 is stored as 0xFE.
void TValueWriter::WriteInteger(std::int32_t value) {
    if (value >= -128 && value <= 127) {
        FBytes += static_cast<char>(vaInt8);
        WriteUnsigned(static_cast<std::uint32_t>(value), 1);
    } else if (value >= -32768 && value <= 32767) {
        FBytes += static_cast<char>(vaInt16);
        WriteUnsigned(static_cast<std::uint32_t>(value), 2);
    } else {
        FBytes += static_cast<char>(vaInt32);
        WriteUnsigned(static_cast<std::uint32_t>(value), 4);
    }
}

void TValueWriter::WriteString(std::string_view text) {
    // 255 is the largest count one length byte holds; 256 bytes of text take the four-byte form.
    if (text.size() <= 255) {
        FBytes += static_cast<char>(vaString);
        WriteUnsigned(static_cast<std::uint32_t>(text.size()), 1);
    } else {
        FBytes += static_cast<char>(vaLString);
        WriteUnsigned(static_cast<std::uint32_t>(text.size()), 4);
    }
    FBytes += text;
}

void TValueWriter::WriteBinary(std::string_view bytes) {
    FBytes += static_cast<char>(vaBinary);
    WriteUnsigned(static_cast<std::uint32_t>(bytes.size()), 4);
    FBytes += bytes;
}

// No element count is stored, so each list needs its WriteListEnd for a reader to find where it
// stops.
void TValueWriter::WriteListBegin() {
    FBytes += static_cast<char>(vaList);
}

void TValueWriter::WriteListEnd() {
    FBytes += static_cast<char>(vaNull);
}
