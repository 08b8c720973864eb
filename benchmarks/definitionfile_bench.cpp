// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a definition file of 10,000 entries, beside the bare read and write of the
// same bytes, so the cost of the format itself shows; and the browser path that every hot key
// press asks for, from an INI file of a million lines.
#include "atomicfilestore.h"
#include "definitionfile.h"
#include "iniprofilefile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

std::vector<THotKeyEntry> MakeEntries(int count) {
    std::vector<THotKeyEntry> entries;
    for (int i = 0; i < count; ++i) {
        const int code = i % ActionCount;
        THotKeyEntry entry;
        entry.Description = "Entry number " + std::to_string(i);
        entry.Action = ActionNameOf(code);
        if (code <= 1)
            entry.Target = "/usr/bin/program --option value-" + std::to_string(i);
        else if (code == 2)
            entry.Target = ExitOptionNameOf(i % ExitOptionCount);
        entry.Hotkey = FormatHotKeyText(i & 1, i & 2, i & 4, i & 8, KeyNameOf(i % KeyNameCount));
        entry.Active = ActiveText(i % 3 != 0);
        entries.push_back(entry);
    }
    return entries;
}

struct TFixture {
    TFixture() {
        Folder = std::filesystem::temp_directory_path() /
                 ("quorvane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        FileName = (Folder / "quorvane.def").string();
        Entries = MakeEntries(10000);
        Bytes = EncodeDefinitionFile(Entries);
        TAtomicFileStore().Replace(FileName, Bytes);
    }
    ~TFixture() { std::filesystem::remove_all(Folder); }
    std::filesystem::path Folder;
    std::string FileName;
    std::vector<THotKeyEntry> Entries;
    std::string Bytes;
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void BM_ReadBytes(benchmark::State& state) {
    for (auto _ : state) {
        auto contents = TAtomicFileStore().Read(Fixture().FileName, MaxDefinitionFileSize);
        benchmark::DoNotOptimize(contents);
    }
    state.SetBytesProcessed(state.iterations() * Fixture().Bytes.size());
}

void BM_LoadDefinitionFile(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<THotKeyEntry> entries;
        TAtomicFileStore files;
        LoadDefinitionFile(Fixture().FileName, entries, files);
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(state.iterations() * Fixture().Bytes.size());
}

// The floor of any loader: the same entries made as copies, allocation and all.
void BM_CopyEntries(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<THotKeyEntry> entries = Fixture().Entries;
        benchmark::DoNotOptimize(entries);
    }
}

void BM_WriteBytes(benchmark::State& state) {
    const auto name = (Fixture().Folder / "plain.def").string();
    for (auto _ : state) {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(Fixture().Bytes.data(), 1, Fixture().Bytes.size(), file);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * Fixture().Bytes.size());
}

// The same bytes through the crash-safe replace (temporary file, flush to disk, rename).
void BM_ReplaceBytes(benchmark::State& state) {
    TAtomicFileStore store;
    for (auto _ : state)
        store.Replace(Fixture().FileName, Fixture().Bytes);
    state.SetBytesProcessed(state.iterations() * Fixture().Bytes.size());
}

void BM_SaveDefinitionFile(benchmark::State& state) {
    TAtomicFileStore store;
    for (auto _ : state)
        SaveDefinitionFile(Fixture().FileName, Fixture().Entries, store);
    state.SetBytesProcessed(state.iterations() * Fixture().Bytes.size());
}

void BM_EncodeDefinitionFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeDefinitionFile(Fixture().Entries));
}

// The file changes only when the user edits it, so a press after the first costs a stat.
void BM_BrowserPathPerPress(benchmark::State& state) {
    const auto name = (Fixture().Folder / "WinQuorvane.ini").string();
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "Key" + std::to_string(i) + "=value\n";
    TAtomicFileStore store;
    store.Replace(name, text + "[Browser]\nPath=firefox\n");
    TIniProfileFile profile(store);
    if (profile.GetPrivateProfileString("Browser", "Path", "", 1024, name) != "firefox")
        state.SkipWithError("the browser path was not read");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            profile.GetPrivateProfileString("Browser", "Path", "", 1024, name));
}

} // namespace

BENCHMARK(BM_BrowserPathPerPress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDefinitionFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveDefinitionFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeDefinitionFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
