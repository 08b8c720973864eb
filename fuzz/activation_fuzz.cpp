// Any bytes as the definition file on disk, activated into commands, hot keys and menu items
// held in memory.
#include "activation.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TCountingRegistrar : public THotKeyRegistrar {
public:
    void ClearEntries() override { Count = 0; }
    TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) override {
        if (keyCode > 101)
            std::abort();
        ++Count;
        return {modifiers, keyCode, Count % 3 != 0};
    }
    int Count = 0;
};

class TListMenu : public TActivationMenu {
public:
    void SetEditCaption(const std::string& caption) override { Edit = caption; }
    void SetAboutCaption(const std::string& caption) override { About = caption; }
    void SetHelpCaption(const std::string& caption) override { Help = caption; }
    void ClearHotKeyItems() override { Tags.clear(); }
    void AddHotKeyItem(const std::string&, int tag) override { Tags.push_back(tag); }
    int HotKeyItemCount() const override { return static_cast<int>(Tags.size()); }
    void SetHotKeyItemsVisible(bool visible) override { Visible = visible; }

    std::string Edit, About, Help;
    std::vector<int> Tags;
    bool Visible = false;
};

std::string FileName;

void RemoveFile() {
    std::remove(FileName.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TMPDIR");
    FileName = std::string(folder && *folder ? folder : "/tmp") + "/quorvane-fuzz-" +
               std::to_string(getpid()) + ".def";
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TCommandList commands;
    TCountingRegistrar registrar;
    TListMenu menu;
    const TActivationResult result = ActivateDefinitions(FileName, commands, registrar, menu);

    if (result.HotKeyTexts.size() != static_cast<std::size_t>(commands.Count()))
        std::abort();
    // Every menu item runs a command that exists.
    for (const int tag : menu.Tags)
        if (!commands.Contains(tag))
            std::abort();
    return 0;
}
