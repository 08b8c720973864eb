#include "activation.h"

#include "valuestream.h"

namespace {

// Execution reads the action from a command's first character only, so a code of two digits
// ("12=") would run as action 1; such codes come only from a damaged file and are not taken.
bool IsTaken(int code, const std::string& param, bool active) {
    if (!active || code < 0 || code >= ActionCount)
        return false;
    return code > 1 || !param.empty();
}

// Fills descriptions beside result.HotKeyTexts, by command index.
void ReadEntries(TValueReader& reader, TCommandList& commands, THotKeyRegistrar& registrar,
                 TActivationMenu& menu, TActivationResult& result,
                 std::vector<std::string>& descriptions) {
    reader.ReadString();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const std::string description = reader.ReadString();
        const int code = reader.ReadInteger();
        std::string param;
        if (code == 0 || code == 1)
            param = reader.ReadString();
        else if (code == 2)
            param = std::to_string(reader.ReadInteger());
        const std::string hotKeyText = ReadHotKeyText(reader);
        const bool active = reader.ReadBoolean();
        if (!IsTaken(code, param, active))
            continue;

        const int index = commands.Append(std::to_string(code) + "=" + param);
        result.HotKeyTexts.push_back(hotKeyText);
        const auto modifiers = GetHotKeyModifiers(hotKeyText);
        registrar.AddNamedEntry(static_cast<std::uint8_t>(GetHotKeyKeyCode(hotKeyText)), modifiers,
                                description);
        descriptions.push_back(description);
        const std::string hint = "\t" + hotKeyText;
        switch (static_cast<THotKeyAction>(code)) {
        case THotKeyAction::haExecuteProgram:
        case THotKeyAction::haPlayMultimedia:
            menu.AddHotKeyItem(description + hint, index);
            break;
        case THotKeyAction::haShowEditor:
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

TActivationResult ActivateDefinitions(const std::string& fileName, TFileStore& files,
                                      TCommandList& commands, THotKeyRegistrar& registrar,
                                      TActivationMenu& menu) {
    TActivationResult result;
    std::string bytes;
    result.Load = ReadDefinitionFile(fileName, files, bytes);
    if (result.Load.Status == TLoadStatus::Loaded) {
        commands.Clear();
        menu.SetEditCaption(std::string(EditItemCaption));
        menu.SetAboutCaption(std::string(AboutItemCaption));
        menu.SetHelpCaption(std::string(HelpItemCaption));
        menu.ClearHotKeyItems();
        std::vector<std::string> descriptions;
        {
            // One hand-over to the desktop for the whole pass, also when the file is damaged.
            const TRegistrarUpdate update(registrar);
            registrar.ClearEntries();
            TValueReader reader(bytes);
            try {
                ReadEntries(reader, commands, registrar, menu, result, descriptions);
            } catch (const EReadError& error) {
                result.Load = {TLoadStatus::Damaged, error.Offset, error.what()};
            }
        }
        // The registrar's positions are the command indexes.
        for (std::size_t index = 0; index < descriptions.size(); ++index) {
            const TSysHotKeyItem entry = registrar.Entry(static_cast<int>(index));
            if (!entry.Registered && entry.KeyCode != 0)
                result.Unregistered.push_back({descriptions[index], result.HotKeyTexts[index]});
        }
    }
    // Also when the file could not be opened: the visibility always follows the item count.
    menu.SetHotKeyItemsVisible(menu.HotKeyItemCount() > 0);
    return result;
}
