// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the definition file, activated into commands, hot keys and menu items
// held in memory.
#include "activation.h"
#include "fakefilestore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A registrar in memory that refuses some entries, so that the activation's search for refused hot
// keys and their holders runs as well.
class TCountingRegistrar : public THotKeyRegistrar {
public:
    void ClearEntries() override { Entries.clear(); }
    TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) override {
        if (keyCode > 101)
            std::abort();
        // The size is read before the push, so positions 0 and 1 are registered, 2 is refused, 3
        // and 4 are registered, 5 is refused, and so on.
        Entries.push_back({modifiers, keyCode, Entries.size() % 3 != 2});
        return Entries.back();
    }
    TSysHotKeyItem Entry(int index) const override {
        // The activation asks for entries by command index; an index outside the list means the
        // two have drifted apart.
        if (index < 0 || static_cast<std::size_t>(index) >= Entries.size())
            std::abort();
        return Entries[static_cast<std::size_t>(index)];
    }
    std::vector<TSysHotKeyItem> Entries;
};

class TListMenu : public TActivationMenu {
public:
    void SetEditCaption(const std::string& caption) override { Edit = caption; }
    void SetAboutCaption(const std::string& caption) override { About = caption; }
    void SetHelpCaption(const std::string& caption) override { Help = caption; }
    void ClearHotKeyItems() override { Tags.clear(); }
    // Only the tag is kept, since the check at the end needs nothing else of an item.
    void AddHotKeyItem(const std::string&, int tag) override { Tags.push_back(tag); }
    int HotKeyItemCount() const override { return static_cast<int>(Tags.size()); }
    void SetHotKeyItemsVisible(bool visible) override { Visible = visible; }

    std::string Edit, About, Help;
    std::vector<int> Tags;
    bool Visible = false;
};

} // namespace

// Everything is built anew for each input, so a crash depends on that input alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFakeFileStore files;
    files.Files["quorvane.def"].assign(reinterpret_cast<const char*>(data), size);
    TCommandList commands;
    TCountingRegistrar registrar;
    TListMenu menu;
    const TActivationResult result =
        ActivateDefinitions("quorvane.def", files, commands, registrar, menu);

    // Holds for damaged files too: each command appended before the damage has its hot key text.
    if (result.HotKeyTexts.size() != static_cast<std::size_t>(commands.Count()))
        std::abort();
    // Every menu item runs a command that exists.
    for (const int tag : menu.Tags)
        if (!commands.Contains(tag))
            std::abort();
    return 0;
}
