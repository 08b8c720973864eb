// SPDX-License-Identifier: GPL-3.0-or-later
#include "activation.h"

#include "entryrecord.h"
#include "valuestream.h"

#include <unordered_map>

namespace {

// Execution reads the action from a command's first character only, so a code of two digits
// ("12=") would run as action 1; such codes come only from a damaged file and are not taken.
bool IsTaken(const TEntryRecord& record) {
    if (!record.Active || record.ActionCode < 0 || record.ActionCode >= ActionCount)
        return false;
    // Codes 0 and 1 are taken only with a target; the higher ones do without.
    return record.ActionCode > 1 || !record.Target.empty();
}

// Gives the part of the command after its action code: the target as text, the exit option as a
// decimal number, or nothing.
std::string ParamOf(const TEntryRecord& record) {
    switch (TargetKindOf(record.ActionCode)) {
    case TTargetKind::Text:
        return std::string(record.Target);
    case TTargetKind::ExitOption:
        return std::to_string(record.ExitOption);
    case TTargetKind::None:
        break;
    }
    return {};
}

// Fills descriptions beside result.HotKeyTexts, by command index.
void ReadEntries(TValueReader& reader, TCommandList& commands, THotKeyRegistrar& registrar,
                 TActivationMenu& menu, TActivationResult& result,
                 std::vector<std::string>& descriptions) {
    reader.ReadStringView(); // the header, whatever it says
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        TEntryRecord record;
        ReadEntryRecord(reader, record);
        // A skipped record adds nothing anywhere, so commands, hot key texts, descriptions and
        // registrar entries keep the same index. If the second of three records is off, the third
        // gets index 1 in all of them.
        if (!IsTaken(record))
            continue;

        const int index = commands.Append(FormatCommand(record.ActionCode, ParamOf(record)));
        // This reference and the next stay valid through the round, as nothing more is appended to
        // either vector until the next record.
        const std::string& hotKeyText = result.HotKeyTexts.emplace_back(HotKeyTextOf(record));
        const std::string& description = descriptions.emplace_back(record.Description);
        // Also called for an entry without a key, to keep the positions in step. Whether the hot
        // key was taken is looked up after the whole pass.
        registrar.AddNamedEntry(static_cast<std::uint8_t>(RegistrarKeyCodeOf(record.KeyIndex)),
                                record.Modifiers, description);
        const std::string hint = "\t" + hotKeyText;
        switch (static_cast<THotKeyAction>(record.ActionCode)) {
        case THotKeyAction::haExecuteProgram:
        case THotKeyAction::haPlayMultimedia:
            // The command index becomes the item's tag, by which a click finds its command.
            menu.AddHotKeyItem(description + hint, index);
            break;
        case THotKeyAction::haShowEditor:
            // There is one such item in the menu, so of several entries with this action the last
            // one's hot key is shown. The same goes for the two captions below.
            menu.SetEditCaption(std::string(EditItemCaption) + hint);
            break;
        case THotKeyAction::haShowAbout:
            menu.SetAboutCaption(std::string(AboutItemCaption) + hint);
            break;
        case THotKeyAction::haShowHelp:
            menu.SetHelpCaption(std::string(HelpItemCaption) + hint);
            break;
        default:
            break;
        }
    }
    reader.ReadListEnd();
}

} // namespace

TActivationResult ActivateDefinitions(const TLoadResult& read, std::string_view bytes,
                                      TCommandList& commands, THotKeyRegistrar& registrar,
                                      TActivationMenu& menu) {
    TActivationResult result;
    result.Load = read;
    if (read.Status == TLoadStatus::Loaded) {
        commands.Clear();
        // The captions go back to their plain text first, because ReadEntries sets one only if an
        // entry has that action; the hot key of a deleted entry would otherwise stay in the menu.
        menu.SetEditCaption(std::string(EditItemCaption));
        menu.SetAboutCaption(std::string(AboutItemCaption));
        menu.SetHelpCaption(std::string(HelpItemCaption));
        menu.ClearHotKeyItems();
        // Declared outside the try, so that the descriptions read before an error are still there
        // for the report.
        std::vector<std::string> descriptions;
        {
            // One hand-over to the desktop for the whole pass, also when the file is damaged.
            const TRegistrarUpdate update(registrar);
            // The clearing belongs to the same update as the new entries. The update ends with
            // this block, before the entries are read back below.
            registrar.ClearEntries();
            TValueReader reader(bytes);
            try {
                ReadEntries(reader, commands, registrar, menu, result, descriptions);
            } catch (const EReadError& error) {
                // Replaces the status only: if the fourth record is damaged, the three before it
                // keep their commands, hot keys and menu items.
                result.Load = {TLoadStatus::Damaged, error.Offset, error.what()};
            }
        }
        // The registrar's positions are the command indexes.
        std::vector<std::size_t> refused;
        // The keys are views into result.HotKeyTexts, which must not change while the map is in
        // use.
        std::unordered_map<std::string_view, std::size_t> holders; // hot key text: entry
        for (std::size_t index = 0; index < descriptions.size(); ++index) {
            const TSysHotKeyItem entry = registrar.Entry(static_cast<int>(index));
            if (entry.Registered)
                holders.try_emplace(result.HotKeyTexts[index], index);
            else if (entry.KeyCode != 0)
                refused.push_back(index);
        }
        // A second loop, so that all holders are known by now. If entries 0 and 2 both want
        // Ctrl+Alt+K and only 0 got it, entry 2 is reported with the description of entry 0.
        for (const std::size_t index : refused) {
            const auto holder = holders.find(result.HotKeyTexts[index]);
            result.Unregistered.push_back(
                {descriptions[index], result.HotKeyTexts[index],
                 holder == holders.end() ? std::string() : descriptions[holder->second]});
        }
    }
    // Also when the file could not be opened: the visibility always follows the item count.
    menu.SetHotKeyItemsVisible(menu.HotKeyItemCount() > 0);
    return result;
}

TActivationResult ActivateDefinitions(const std::string& fileName, TFileStore& files,
                                      TCommandList& commands, THotKeyRegistrar& registrar,
                                      TActivationMenu& menu) {
    std::string bytes;
    const TLoadResult read = ReadDefinitionFile(fileName, files, bytes);
    return ActivateDefinitions(read, bytes, commands, registrar, menu);
}
