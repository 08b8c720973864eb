// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitionfile.h"

#include "entryrecord.h"

#include <algorithm>
#include <utility>

std::string ChangeFileExt(const std::string& path, std::string_view extension) {
    const auto nameStart = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? path.substr(0, dot) : path) + std::string(extension);
}

std::string DefinitionFileName(const std::string& programBasePath) {
    return ChangeFileExt(programBasePath, ".def");
}

std::string EncodeDefinitionFile(const std::vector<THotKeyEntry>& entries) {
    // A record takes at most 25 bytes besides its two texts.
    std::size_t size = DefinitionFileHeader.size() + 8;
    for (const auto& entry : entries)
        size += entry.Description.size() + entry.Target.size() + 32;
    TValueWriter writer;
    writer.Reserve(size);
    writer.WriteString(DefinitionFileHeader);
    writer.WriteListBegin();
    for (const auto& entry : entries)
        WriteEntryRecord(writer, RecordOf(entry));
    writer.WriteListEnd();
    return writer.TakeBytes();
}

TLoadResult DecodeDefinitionFile(std::string_view bytes, std::vector<THotKeyEntry>& entries) {
    entries.clear();
    TValueReader reader(bytes);
    // An entry cut short by damage is kept with what was read of it and left inactive, so the
    // user can still see and repair it; one of which nothing could be read is not kept.
    bool readingEntry = false;
    try {
        reader.ReadStringView(); // the header, whatever it says
        reader.ReadListBegin();
        // A record takes 11 bytes or more; reserving saves the regrowth of a large list,
        // bounded so that a large damaged file cannot claim much memory.
        entries.reserve(std::min<std::size_t>(bytes.size() / 16, 65536));
        while (!reader.EndOfList()) {
            readingEntry = true;
            const std::size_t recordStart = reader.Position();
            TEntryRecord record;
            try {
                ReadEntryRecord(reader, record);
            } catch (const EReadError& error) {
                if (error.Offset > recordStart)
                    FillEntry(record, entries.emplace_back());
                throw;
            }
            FillEntry(record, entries.emplace_back());
            readingEntry = false;
        }
        reader.ReadListEnd();
    } catch (const EReadError& error) {
        std::string what = error.what();
        if (readingEntry && !entries.empty())
            what += " in entry " + std::to_string(entries.size());
        return {TLoadStatus::Damaged, error.Offset, what};
    }
    return {};
}

TOutcome SaveDefinitionFile(const std::string& fileName, const std::vector<THotKeyEntry>& entries,
                            TFileStore& store) {
    // What could not be read back is not written.
    const std::string bytes = EncodeDefinitionFile(entries);
    if (bytes.size() > MaxDefinitionFileSize)
        return {false, fileName + ": the entries take more than the " +
                           std::to_string(MaxDefinitionFileSize) +
                           " bytes a definition file may have"};
    return store.Replace(fileName, bytes);
}

TLoadResult ReadDefinitionFile(const std::string& fileName, TFileStore& files, std::string& bytes) {
    auto contents = files.Read(fileName, MaxDefinitionFileSize);
    switch (contents.Status) {
    case TReadStatus::Read:
        bytes = std::move(contents.Bytes);
        return {};
    case TReadStatus::Missing:
        return {TLoadStatus::Missing, 0, contents.Error};
    case TReadStatus::Failed:
        break;
    }
    return {TLoadStatus::NotOpened, 0, contents.Error};
}

TLoadResult LoadDefinitionFile(const std::string& fileName, std::vector<THotKeyEntry>& entries,
                               TFileStore& files) {
    std::string bytes;
    if (auto read = ReadDefinitionFile(fileName, files, bytes); read.Status != TLoadStatus::Loaded)
        return read;
    return DecodeDefinitionFile(bytes, entries);
}
