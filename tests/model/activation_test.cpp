// SPDX-License-Identifier: GPL-3.0-or-later
#include "activation.h"
#include "fakefilestore.h"
#include "valuestream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks how ActivateDefinitions turns a definition file into commands, hot keys and menu items,
// using a fake file store and doubles that record what they are told. The fixture's Activate
// encodes entries into the store and runs one pass; without arguments it runs over whatever the
// store holds. Commands, registrar and menu live through all passes of one test, so a second pass
// shows what is cleared and what is kept. The registrar double also counts updates, since its
// answers are valid only outside them.
struct TAddedHotKey {
    std::uint8_t KeyCode;
    THotKeyModifiers Modifiers;
    bool operator==(const TAddedHotKey&) const = default;
};

// Records every hot key asked for, refused or not. Whether one is registered is worked out at each
// query from Accepts, Held and RefusesRepeats, so a test can change these between passes.
class TRecordingRegistrar : public THotKeyRegistrar {
public:
    void ClearEntries() override {
        Entries.clear();
        ++Clears;
        // The comparison adds 1 when no update is open and 0 otherwise.
        OutsideUpdates += Updates == 0;
    }
    TSysHotKeyItem AddEntry(std::uint8_t keyCode, THotKeyModifiers modifiers) override {
        Entries.push_back({keyCode, modifiers});
        OutsideUpdates += Updates == 0;
        // As the real registrar: inside an update the answer comes only at its end.
        return {modifiers, keyCode, Updates == 0 && Entry(int(Entries.size()) - 1).Registered};
    }
    TSysHotKeyItem Entry(int index) const override {
        const TAddedHotKey& entry = Entries.at(static_cast<std::size_t>(index));
        // Finds the first entry with the same combination. The search covers the entry itself, so
        // it never ends empty-handed.
        const auto first = std::find_if(Entries.begin(), Entries.end(), [&](const auto& other) {
            return other.KeyCode == entry.KeyCode && other.Modifiers == entry.Modifiers;
        });
        // Compared by address, because equal entries cannot be told apart by value. In the list K,
        // T, K with the same modifiers, index 2 finds index 0 and counts as a repeat, while index
        // 0 finds itself.
        const bool repeat = RefusesRepeats && &*first != &entry;
        return {entry.Modifiers, entry.KeyCode,
                Updates == 0 && Accepts && Held.count(entry.KeyCode) == 0 && !repeat};
    }
    void BeginUpdate() override { ++Updates; }
    void EndUpdate() override {
        // An end without a begin would leave the count negative, so a test that expects 0 catches
        // a mismatch in either direction.
        --Updates;
        ++EndedUpdates;
    }
    std::vector<TAddedHotKey> Entries;
    int Clears = 0;
    bool Accepts = true;
    std::set<std::uint8_t> Held; // key codes another program holds
    bool RefusesRepeats = false; // as a desktop does: one combination, one holder
    int Updates = 0;             // open now
    int EndedUpdates = 0;
    int OutsideUpdates = 0; // clears and adds outside any update
};

struct TMenuItem {
    std::string Caption;
    int Tag;
    bool operator==(const TMenuItem&) const = default;
};

// Starts as a freshly built tray menu does: plain captions, no items, submenu hidden.
class TRecordingMenu : public TActivationMenu {
public:
    // Each setter stores the new state and logs the call. The log separates a caption never
    // touched from one set again to the same text, which the state alone cannot show.
    void SetEditCaption(const std::string& caption) override {
        Edit = caption;
        Calls.push_back("edit");
    }
    void SetAboutCaption(const std::string& caption) override {
        About = caption;
        Calls.push_back("about");
    }
    void SetHelpCaption(const std::string& caption) override {
        Help = caption;
        Calls.push_back("help");
    }
    void ClearHotKeyItems() override {
        Items.clear();
        Calls.push_back("clear");
    }
    void AddHotKeyItem(const std::string& caption, int tag) override {
        Items.push_back({caption, tag});
        Calls.push_back("add");
    }
    int HotKeyItemCount() const override { return static_cast<int>(Items.size()); }
    void SetHotKeyItemsVisible(bool visible) override {
        Visible = visible;
        Calls.push_back(visible ? "show" : "hide");
    }

    std::string Edit{EditItemCaption};
    std::string About{AboutItemCaption};
    std::string Help{HelpItemCaption};
    std::vector<TMenuItem> Items;
    bool Visible = false;
    std::vector<std::string> Calls;
};

THotKeyEntry Entry(std::string description, std::string action, std::string target,
                   std::string hotkey, bool active = true) {
    return {std::move(description), std::move(action), std::move(target), std::move(hotkey),
            std::string(ActiveText(active))};
}

// One raw entry record, for codes and indexes that saving never writes.
void WriteRecord(TValueWriter& writer, const std::string& description, int code,
                 const std::string& target, int option, bool active) {
    // The order of the writes is the record layout: description, code, an optional argument, four
    // modifiers, key index, active flag. The values carry no field names, so a change of order
    // would make the reader take one field for another.
    writer.WriteString(description);
    writer.WriteInteger(code);
    // Codes 0 and 1 carry a target string and code 2 an option number. Other codes carry no
    // argument, so the modifiers follow the code at once.
    if (code == 0 || code == 1)
        writer.WriteString(target);
    else if (code == 2)
        writer.WriteInteger(option);
    writer.WriteBoolean(true); // Ctrl
    writer.WriteBoolean(false);
    writer.WriteBoolean(false);
    writer.WriteBoolean(false);
    // With the Ctrl flag above, every raw record has the hot key Ctrl+F1, which the expected menu
    // text relies on.
    writer.WriteInteger(KeyIndexOf("F1"));
    writer.WriteBoolean(active);
}

// Goes from the name to its key index and from there to the registrar code. Use it only for keys
// that have such a code: the cast would turn -1 into 255.
std::uint8_t KeyCodeOf(const std::string& keyName) {
    return static_cast<std::uint8_t>(RegistrarKeyCodeOf(KeyIndexOf(keyName)));
}

class ActivationTest : public ::testing::Test {
protected:
    void WriteFile(const std::string& bytes) { Files.Files[FileName] = bytes; }
    // Replaces the stored file, so each call activates exactly the entries given.
    TActivationResult Activate(const std::vector<THotKeyEntry>& entries) {
        WriteFile(EncodeDefinitionFile(entries));
        return Activate();
    }
    // Resets nothing beforehand; whatever an earlier pass left in the commands, registrar and menu
    // is still there when this one starts.
    TActivationResult Activate() {
        return ActivateDefinitions(FileName, Files, Commands, Registrar, Menu);
    }
    // Each text is the action code, "=", and the argument, as in "0=notepad"; actions without an
    // argument end at the "=".
    std::vector<std::string> CommandTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < Commands.Count(); ++i)
            texts.push_back(Commands.Get(i));
        return texts;
    }

    TFakeFileStore Files;
    const std::string FileName = "/home/user/quorvane.def";
    TCommandList Commands;
    TRecordingRegistrar Registrar;
    TRecordingMenu Menu;
};

// The captions default to the plain ones, so a row that names none also checks that its action
// leaves all three alone.
struct TSingleEntryCase {
    const char* Name;
    THotKeyEntry Entry;
    std::vector<std::string> Commands;
    std::vector<TAddedHotKey> HotKeys;
    std::vector<TMenuItem> Items;
    std::string Edit{EditItemCaption};
    std::string About{AboutItemCaption};
    std::string Help{HelpItemCaption};
};

TEST_F(ActivationTest, TakesOrSkipsOneEntryByItsActionAndFields) {
    const std::uint8_t N = KeyCodeOf("N");
    // An empty Commands list means the entry is skipped: a program or multimedia action without a
    // target, or no action at all. An empty hot key text does not cause a skip; such an entry is
    // registered with key code 0 and no modifiers.
    const std::vector<TSingleEntryCase> cases = {
        {"program",
         Entry("Pad", "Execute Program", "notepad", "Ctrl+Alt+N"),
         {"0=notepad"},
         {{N, hmCtrl | hmAlt}},
         {{"Pad\tCtrl+Alt+N", 0}}},
        {"multimedia",
         Entry("Read", "Play Multimedia or Internet", "readme.txt", "Shift+N"),
         {"1=readme.txt"},
         {{N, hmShift}},
         {{"Read\tShift+N", 0}}},
        {"program without target", Entry("Pad", "Execute Program", "", "Ctrl+N"), {}, {}, {}},
        {"multimedia without target",
         Entry("M", "Play Multimedia or Internet", "", "Ctrl+N"),
         {},
         {},
         {}},
        {"reboot",
         Entry("Restart", "Exit Windows", "Reboot", "Ctrl+Win+N"),
         {"2=2"},
         {{N, hmCtrl | hmWin}},
         {}},
        {"unknown option", Entry("Off", "Exit Windows", "", "Ctrl+N"), {"2=-1"}, {{N, hmCtrl}}, {}},
        {"editor",
         Entry("E", "Display Quorvane Editor", "", "Win+N"),
         {"3="},
         {{N, hmWin}},
         {},
         "&Edit quorvane...\tWin+N"},
        {"about",
         Entry("A", "Display About Box", "", "Ctrl+Alt+A"),
         {"4="},
         {{KeyCodeOf("A"), hmCtrl | hmAlt}},
         {},
         std::string(EditItemCaption),
         "&About...\tCtrl+Alt+A"},
        {"help",
         Entry("H", "Quorvane Help", "", "Alt+Shift+F1"),
         {"5="},
         {{KeyCodeOf("F1"), hmAlt | hmShift}},
         {},
         std::string(EditItemCaption),
         std::string(AboutItemCaption),
         "Quorvane &Help\tAlt+Shift+F1"},
        {"recycle bin",
         Entry("R", "Empty Recycle Bin", "", "Ctrl+Alt+Shift+Win+N"),
         {"6="},
         {{N, hmCtrl | hmAlt | hmShift | hmWin}},
         {}},
        {"recent docs", Entry("D", "Clear Recent Docs", "", "Ctrl+N"), {"7="}, {{N, hmCtrl}}, {}},
        {"empty hot key text",
         Entry("Pad", "Execute Program", "x", ""),
         {"0=x"},
         {{0, 0}},
         {{"Pad\t", 0}}},
        {"modifiers only",
         Entry("Pad", "Execute Program", "x", "Ctrl+Alt+"),
         {"0=x"},
         {{0, hmCtrl | hmAlt}},
         {{"Pad\tCtrl+Alt+", 0}}},
        {"no action", Entry("Z", "", "", "Ctrl+N"), {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Commands.Clear();
        // The registrar and menu are not reset by hand between rows, so the pass itself has to
        // remove what the row before left.
        Activate({c.Entry});
        EXPECT_EQ(CommandTexts(), c.Commands);
        EXPECT_EQ(Registrar.Entries, c.HotKeys);
        EXPECT_EQ(Menu.Items, c.Items);
        // The submenu shows only when it has items. The reboot row registers a hot key and adds a
        // command but no item, so it stays hidden.
        EXPECT_EQ(Menu.Visible, !c.Items.empty());
        EXPECT_EQ(Menu.Edit, c.Edit);
        EXPECT_EQ(Menu.About, c.About);
        EXPECT_EQ(Menu.Help, c.Help);

        // The same entry inactive is never taken and changes no caption.
        auto inactive = c.Entry;
        // This second pass runs over the results of the active one, so the empty lists below also
        // show that those results were removed.
        inactive.Active = ActiveNo;
        Activate({inactive});
        EXPECT_EQ(Commands.Count(), 0);
        EXPECT_TRUE(Registrar.Entries.empty());
        EXPECT_TRUE(Menu.Items.empty());
        EXPECT_FALSE(Menu.Visible);
        EXPECT_EQ(Menu.Edit, EditItemCaption);
        EXPECT_EQ(Menu.About, AboutItemCaption);
        EXPECT_EQ(Menu.Help, HelpItemCaption);
    }
}

TEST_F(ActivationTest, CommandIndexIsHotKeyPositionAndItemTag) {
    Registrar.Accepts = false; // a refused hot key still gets its command and item
    const auto result = Activate({
        Entry("A", "Execute Program", "a.sh", "Ctrl+Alt+1"),
        Entry("B", "Execute Program", "b.sh", "Ctrl+Alt+2", false),
        Entry("C", "Empty Recycle Bin", "", "Ctrl+Alt+3"),
        Entry("D", "Play Multimedia or Internet", "http://d", "Ctrl+Alt+4"),
    });
    EXPECT_EQ(result.Load.Status, TLoadStatus::Loaded);
    // The inactive B leaves no gap: D is the fourth entry but the third command, at position 2.
    EXPECT_EQ(CommandTexts(), (std::vector<std::string>{"0=a.sh", "6=", "1=http://d"}));
    EXPECT_EQ(result.HotKeyTexts,
              (std::vector<std::string>{"Ctrl+Alt+1", "Ctrl+Alt+3", "Ctrl+Alt+4"}));
    EXPECT_EQ(Registrar.Entries, (std::vector<TAddedHotKey>{{KeyCodeOf("1"), hmCtrl | hmAlt},
                                                            {KeyCodeOf("3"), hmCtrl | hmAlt},
                                                            {KeyCodeOf("4"), hmCtrl | hmAlt}}));
    // C takes position 1 without getting an item, so the tags jump from 0 to 2. A tag counted from
    // the menu items would start the wrong command.
    EXPECT_EQ(Menu.Items, (std::vector<TMenuItem>{{"A\tCtrl+Alt+1", 0}, {"D\tCtrl+Alt+4", 2}}));
    EXPECT_TRUE(Menu.Visible);
}

TEST_F(ActivationTest, NamesEachEntryWhoseHotKeyWasRefused) {
    // The double refuses these keys under any modifiers, so Shift+F1 is refused as well as
    // Ctrl+Alt+T.
    Registrar.Held = {KeyCodeOf("T"), KeyCodeOf("F1")};
    const auto result = Activate({
        Entry("Terminal", "Execute Program", "xterm", "Ctrl+Alt+T"),
        Entry("Free", "Execute Program", "b.sh", "Ctrl+Alt+K"),
        Entry("Inactive", "Execute Program", "c.sh", "Ctrl+Alt+T", false),
        Entry("No key", "Execute Program", "d.sh", "Ctrl+Alt+"),
        Entry("Help", "Quorvane Help", "", "Shift+F1"),
    });
    // "Inactive" also uses the held T but was never asked for, so it is not reported. The empty
    // third field says that no earlier entry holds the combination.
    EXPECT_EQ(result.Unregistered, (std::vector<TUnregisteredHotKey>{{"Terminal", "Ctrl+Alt+T", ""},
                                                                     {"Help", "Shift+F1", ""}}));
    Registrar.Held.clear();
    // The same stored file runs again with no key held, so a refusal is not remembered from one
    // pass to the next.
    EXPECT_TRUE(Activate().Unregistered.empty());
}

TEST_F(ActivationTest, ARefusedHotKeyAnEarlierEntryTookNamesThatEntry) {
    Registrar.RefusesRepeats = true;
    Registrar.Held = {KeyCodeOf("T")};
    const auto result = Activate({
        Entry("Terminal", "Execute Program", "xterm", "Ctrl+Alt+T"),
        Entry("Free", "Execute Program", "b.sh", "Ctrl+Alt+K"),
        Entry("Again", "Execute Program", "c.sh", "Ctrl+Alt+K"),
        Entry("Terminal too", "Execute Program", "xterm", "Ctrl+Alt+T"),
    });
    // "Again" names "Free", which did get Ctrl+Alt+K. "Terminal too" repeats "Terminal", but that
    // one was refused itself because T is held elsewhere, so no entry can be named as the holder.
    EXPECT_EQ(result.Unregistered, (std::vector<TUnregisteredHotKey>{
                                       {"Terminal", "Ctrl+Alt+T", ""},
                                       {"Again", "Ctrl+Alt+K", "Free"},
                                       {"Terminal too", "Ctrl+Alt+T", ""},
                                   }));
}

TEST_F(ActivationTest, LaterEditorEntryGivesTheCaption) {
    Activate({Entry("E1", "Display Quorvane Editor", "", "Ctrl+E"),
              Entry("E2", "Display Quorvane Editor", "", "Alt+E")});
    // Both entries keep their command and hot key; only the caption, of which there is one, is
    // overwritten by the later entry.
    EXPECT_EQ(CommandTexts(), (std::vector<std::string>{"3=", "3="}));
    EXPECT_EQ(Registrar.Entries.size(), 2u);
    EXPECT_EQ(Menu.Edit, "&Edit quorvane...\tAlt+E");
    EXPECT_FALSE(Menu.Visible);
}

TEST_F(ActivationTest, EachPassStartsAfresh) {
    Activate({Entry("A", "Execute Program", "a", "Ctrl+A"),
              Entry("About", "Display About Box", "", "Ctrl+B")});
    ASSERT_EQ(Commands.Count(), 2);
    // The only entry is inactive and adds nothing, so anything found below would be left over from
    // the first pass.
    Activate({Entry("Only", "Clear Recent Docs", "", "Ctrl+C", false)});
    EXPECT_EQ(Commands.Count(), 0);
    EXPECT_TRUE(Registrar.Entries.empty());
    EXPECT_TRUE(Menu.Items.empty());
    EXPECT_FALSE(Menu.Visible);
    EXPECT_EQ(Menu.About, AboutItemCaption);
    // One clear for each pass, even when the pass then adds nothing.
    EXPECT_EQ(Registrar.Clears, 2);
}

TEST_F(ActivationTest, CodesSavingNeverWritesFromRawRecords) {
    TValueWriter writer;
    writer.WriteString("X"); // any header is read
    writer.WriteListBegin();
    // Option 7 passes through unchecked and becomes "2=7"; only the action code decides whether a
    // record is taken.
    WriteRecord(writer, "option 7", 2, "", 7, true);
    WriteRecord(writer, "code 12", 12, "", 0, true);
    WriteRecord(writer, "code 10", 10, "", 0, true);
    WriteRecord(writer, "code -1", -1, "", 0, true);
    WriteRecord(writer, "code -300", -300, "", 0, true);
    WriteRecord(writer, "after", 0, "run", 0, true);
    writer.WriteListEnd();
    WriteFile(writer.Bytes());
    const auto result = Activate();
    EXPECT_EQ(result.Load.Status, TLoadStatus::Loaded);
    // Two-digit codes would execute as their first digit, so they are not taken.
    EXPECT_EQ(CommandTexts(), (std::vector<std::string>{"2=7", "0=run"}));
    EXPECT_EQ(Registrar.Entries.size(), 2u);
    // The four records with refused codes use up no position: "after" is the sixth record but has
    // tag 1, behind the option record at 0. That record has no menu item.
    EXPECT_EQ(Menu.Items, (std::vector<TMenuItem>{{"after\tCtrl+F1", 1}}));
}

TEST_F(ActivationTest, DamagedFileKeepsOnlyEntriesReadWhole) {
    const std::vector<THotKeyEntry> entries = {
        Entry("A", "Execute Program", "a", "Ctrl+A"),
        Entry("B", "Display About Box", "", "Ctrl+B"),
        Entry("C", "Play Multimedia or Internet", "c", "Ctrl+C"),
    };
    // Where each record ends: a file of the first k entries, less its end of list.
    std::vector<std::size_t> recordEnds;
    // Four sizes result: recordEnds[0] is where the first record starts and recordEnds[k] is where
    // record k ends. The 1 taken off is the end-of-list mark, a single byte.
    for (std::size_t k = 0; k <= entries.size(); ++k)
        recordEnds.push_back(EncodeDefinitionFile({entries.begin(), entries.begin() + k}).size() -
                             1);
    const auto whole = EncodeDefinitionFile(entries);

    // Tries every cut short of the whole file. The longest one still has all three records and
    // lacks only the end-of-list mark; it counts as damaged, yet all three entries are kept.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        WriteFile(whole.substr(0, length));
        const auto result = Activate();
        EXPECT_EQ(result.Load.Status, TLoadStatus::Damaged);
        int wholeEntries = 0;
        // Counts the records that fit into the cut; one that ends exactly at the cut is whole. The
        // bound of 3 keeps the index within the four sizes.
        while (wholeEntries < 3 && recordEnds[wholeEntries + 1] <= length)
            ++wholeEntries;
        EXPECT_LE(result.Load.Offset, length);
        // A cut up to recordEnds[0] leaves no byte of a record, so for those only the upper bound
        // of the offset is checked.
        if (length > recordEnds[0]) {
            EXPECT_GE(result.Load.Offset, recordEnds[wholeEntries]);
        }
        EXPECT_EQ(Commands.Count(), wholeEntries);
        EXPECT_EQ(Registrar.Entries.size(), static_cast<std::size_t>(wholeEntries));
        EXPECT_EQ(Menu.About, wholeEntries >= 2 ? "&About...\tCtrl+B" : "&About...");
        // A and C give menu items and B does not, so one, two and three whole entries make 1, 1
        // and 2 items.
        EXPECT_EQ(Menu.HotKeyItemCount(), (wholeEntries >= 1) + (wholeEntries >= 3));
        EXPECT_EQ(Menu.Visible, wholeEntries >= 1);
    }
}

TEST_F(ActivationTest, DamagedValueStopsThePassWhereItStarts) {
    TValueWriter writer;
    writer.WriteString(DefinitionFileHeader);
    writer.WriteListBegin();
    WriteRecord(writer, "first", 0, "one", 0, true);
    // Taken before the wrong value is written, so it is the offset of that value's first byte. The
    // reported offset must be this start, not the place where reading stopped.
    const auto damage = writer.Bytes().size();
    writer.WriteBoolean(true); // a description must be a string
    // This record is intact, but reading does not resume after damage, so "two" must not appear
    // among the commands.
    WriteRecord(writer, "second", 0, "two", 0, true);
    writer.WriteListEnd();
    WriteFile(writer.Bytes());
    const auto result = Activate();
    EXPECT_EQ(result.Load.Status, TLoadStatus::Damaged);
    EXPECT_EQ(result.Load.Offset, damage);
    EXPECT_EQ(CommandTexts(), (std::vector<std::string>{"0=one"}));
    EXPECT_TRUE(Menu.Visible);
    // The clear and the entry before the damage went through one update, which ended.
    EXPECT_EQ(Registrar.Entries.size(), 1u);
    EXPECT_EQ(Registrar.OutsideUpdates, 0);
    EXPECT_EQ(Registrar.EndedUpdates, 1);
    EXPECT_EQ(Registrar.Updates, 0);
}

TEST_F(ActivationTest, HeaderThatIsNoStringEmptiesEverything) {
    // Fills everything first, so that the empty lists below are the work of the second pass.
    Activate({Entry("A", "Execute Program", "a", "Ctrl+A")});
    // The length is given because the text contains a zero byte, at which a string built from the
    // literal alone would end.
    WriteFile(std::string("\x01\x00", 2));
    const auto result = Activate();
    EXPECT_EQ(result.Load.Status, TLoadStatus::Damaged);
    EXPECT_EQ(result.Load.Offset, 0u);
    EXPECT_EQ(Commands.Count(), 0);
    EXPECT_TRUE(Registrar.Entries.empty());
    EXPECT_FALSE(Menu.Visible);
}

TEST_F(ActivationTest, NoFileAtFirstStartLeavesAFreshMenu) {
    const auto result = Activate();
    EXPECT_EQ(result.Load.Status, TLoadStatus::Missing);
    EXPECT_EQ(Commands.Count(), 0);
    // Without a file the registrar is not even cleared, unlike a damaged file, which empties it.
    EXPECT_EQ(Registrar.Clears, 0);
    // The visibility is the only thing set; the captions are not written again, even with the same
    // text.
    EXPECT_EQ(Menu.Calls, std::vector<std::string>{"hide"});
    EXPECT_EQ(Menu.Edit, EditItemCaption);
}

TEST_F(ActivationTest, FileThatCannotBeOpenedChangesOnlyTheVisibility) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "unreadable");
        Activate({Entry("A", "Execute Program", "a", "Ctrl+A"),
                  Entry("E", "Display Quorvane Editor", "", "Ctrl+E")});
        Registrar.ClearEntries(); // the editor's first change empties the registrar
        // Hidden and with an empty log, so the "show" expected below can only come from the next
        // pass.
        Menu.Visible = false;
        Menu.Calls.clear();
        Files.Files.erase(FileName);
        // One byte over the size limit makes the store hold a file that is refused as NotOpened,
        // whereas an erased one is Missing.
        if (!deleted)
            WriteFile(std::string(MaxDefinitionFileSize + 1, '\0'));

        const auto result = Activate();
        EXPECT_EQ(result.Load.Status, deleted ? TLoadStatus::Missing : TLoadStatus::NotOpened);
        EXPECT_FALSE(result.Load.Error.empty());
        // Commands, items and captions of the last good pass stay. The hot keys emptied above are
        // not registered again, as no entries were read to register them from.
        EXPECT_EQ(CommandTexts(), (std::vector<std::string>{"0=a", "3="}));
        EXPECT_TRUE(Registrar.Entries.empty());
        EXPECT_EQ(Menu.Items, (std::vector<TMenuItem>{{"A\tCtrl+A", 0}}));
        EXPECT_EQ(Menu.Edit, "&Edit quorvane...\tCtrl+E");
        // The kept item makes the submenu visible again. The same call hides it at a first start,
        // when there are no items.
        EXPECT_EQ(Menu.Calls, std::vector<std::string>{"show"});
    }
}

} // namespace
