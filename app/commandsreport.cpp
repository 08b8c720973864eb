// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandsreport.h"

#include "activation.h"
#include "atomicfilestore.h"
#include "entrytsv.h"
#include "programtranslation.h"

#include <utility>
#include <vector>

namespace {

// Nothing reaches the desktop, so no hot key is ever registered.
class TOfflineRegistrar : public THotKeyRegistrar {
public:
    void ClearEntries() override { Entries.clear(); }
    // Records the entry in the order of the calls and returns a copy of it, so the pass gets an
    // answer although no key is grabbed.
    TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) override {
        Entries.push_back({modifiers, keyCode, false});
        return Entries.back();
    }
    // An index outside the list throws std::out_of_range; a negative one turns into a huge size_t
    // and throws as well.
    TSysHotKeyItem Entry(int index) const override {
        return Entries.at(static_cast<std::size_t>(index));
    }
    std::vector<TSysHotKeyItem> Entries;
};

// Starts as the real tray menu does: plain captions, no hot key items, submenu hidden.
class TOfflineMenu : public TActivationMenu {
public:
    void SetEditCaption(const std::string& caption) override { Edit = caption; }
    void SetAboutCaption(const std::string& caption) override { About = caption; }
    void SetHelpCaption(const std::string& caption) override { Help = caption; }
    void ClearHotKeyItems() override { Items.clear(); }
    // The pair holds the tag first, in the order in which the report prints the two.
    void AddHotKeyItem(const std::string& caption, int tag) override {
        Items.emplace_back(tag, caption);
    }
    int HotKeyItemCount() const override { return static_cast<int>(Items.size()); }
    void SetHotKeyItemsVisible(bool visible) override { Visible = visible; }

    // If the pass sets no other captions, the report shows these defaults.
    std::string Edit{EditItemCaption};
    std::string About{AboutItemCaption};
    std::string Help{HelpItemCaption};
    std::vector<std::pair<int, std::string>> Items;
    bool Visible = false;
};

// As --list writes fields, so every line keeps its TAB-separated columns.
std::string Escaped(std::string_view text) {
    std::string out;
    AppendTsvField(out, text);
    return out;
}

} // namespace

int ReportCommands(const std::string& fileName, std::ostream& out, std::ostream& err) {
    TCommandList commands;
    TOfflineRegistrar registrar;
    TOfflineMenu menu;
    TAtomicFileStore files;
    // The pass fills the local objects above, and all that is printed below is read back from them
    // or from its result, so nothing can be printed before this call.
    const auto result = ActivateDefinitions(fileName, files, commands, registrar, menu);

    // A line is the index, the command and its hot key text, with a TAB between them. HotKeyTexts
    // needs a text for each command; at throws if it is shorter, where plain indexing would read
    // past the end.
    for (int i = 0; i < commands.Count(); ++i)
        out << i << '\t' << Escaped(commands.Get(i)) << '\t'
            << Escaped(result.HotKeyTexts.at(static_cast<std::size_t>(i))) << '\n';
    out << '\n'
        << Escaped(menu.Edit) << '\n'
        << Escaped(menu.About) << '\n'
        << Escaped(menu.Help) << '\n';
    for (const auto& [tag, caption] : menu.Items)
        out << tag << '\t' << Escaped(caption) << '\n';
    // Flushed before any warning is written, so the report comes first when both streams end up on
    // the same terminal.
    out << (menu.Visible ? "submenu visible" : "submenu hidden") << '\n' << std::flush;

    // The status only selects the warning: the report is already out, and the function returns 0
    // for a missing or damaged file too.
    switch (result.Load.Status) {
    case TLoadStatus::Loaded:
        break;
    case TLoadStatus::Missing:
    case TLoadStatus::NotOpened:
        err << "quorvane: "
            << CommandLineText(
                   QT_TRANSLATE_NOOP("quorvane", "warning: %1: %2; nothing was activated"),
                   {QString::fromStdString(fileName), QString::fromStdString(result.Load.Error)})
            << '\n';
        break;
    case TLoadStatus::Damaged:
        err << "quorvane: " << DamagedFileWarning(fileName, result.Load.Offset, result.Load.Error)
            << '\n';
        break;
    }
    return 0;
}
