// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakehotkeyservice.h"
#include "fakemessagewindows.h"
#include "syshotkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using TRegistration = TFakeHotKeyService::TRegistration;

// These are positions in the registrar's key code table, not virtual keys: code 34 is looked up as
// 65. AddEntry takes these, while registrations and presses use the Vk values below.
constexpr std::uint8_t KeyA = 34, KeyB = 35, KeyC = 36; // registrar key codes
constexpr int VkA = 65, VkB = 66, VkC = 67;

// Each test gets its own fakes and a component that starts inactive, without entries and without a
// window. Indexes reported by the handler collect in Fired, in order of arrival.
class SysHotKey : public ::testing::Test {
protected:
    SysHotKey() {
        HotKey->OnHotKey = [this](TSysHotKey& sender, int index) {
            EXPECT_EQ(&sender, HotKey.get());
            Fired.push_back(index);
        };
    }

    // A press as the desktop reports it.
    void Press(unsigned flags, int virtualKey) {
        // Messages posted to the fake windows wait until DispatchPosted delivers them, so both
        // steps have to run before a test looks at Fired.
        Service.Press(flags, virtualKey);
        Windows.DispatchPosted();
    }

    // Keeps the order in which the service lists its registrations, so callers can compare the
    // result with an exact sequence.
    std::vector<TRegistration> RegistrationsOf(TWindowHandle window) const {
        std::vector<TRegistration> result;
        for (const TRegistration& r : Service.Registrations)
            if (r.Window == window)
                result.push_back(r);
        return result;
    }

    // The order of these members matters. The component is built on the two fakes and calls them
    // while it is destroyed, so it is declared after them and goes before them.
    TFakeMessageWindows Windows;
    TFakeHotKeyService Service{Windows};
    // Held by pointer so that a test can end the component's life early with reset() and then
    // still inspect the fakes.
    std::unique_ptr<TSysHotKey> HotKey = std::make_unique<TSysHotKey>(Windows, Service);
    std::vector<int> Fired;
};

TEST_F(SysHotKey, InactiveAddsWithoutRegisteringThenActivationRegistersByIndex) {
    EXPECT_FALSE(HotKey->Active());
    EXPECT_FALSE(HotKey->AddEntry(KeyA, hmCtrl).Registered);
    EXPECT_FALSE(HotKey->AddEntry(KeyB, hmAlt | hmShift).Registered);
    EXPECT_TRUE(Service.Calls.empty());
    EXPECT_TRUE(Windows.Created.empty()); // no window before the first registration

    // Activation makes the window and registers the waiting entries in list order, each with its
    // position as id. Entry 1 therefore comes back as index 1 when its combination is pressed.
    HotKey->SetActive(true);
    const TWindowHandle window = HotKey->WindowHandle();
    EXPECT_EQ(Service.Registrations,
              (std::vector<TRegistration>{{window, 0, MOD_CONTROL, VkA},
                                          {window, 1, MOD_ALT | MOD_SHIFT, VkB}}));
    EXPECT_TRUE(HotKey->Entry(0).Registered);
    EXPECT_TRUE(HotKey->Entry(1).Registered);

    Press(MOD_ALT | MOD_SHIFT, VkB);
    EXPECT_EQ(Fired, std::vector<int>{1});
}

// Setting the current state again must cause no service call. Otherwise a second activation would
// try to register combinations the component already holds, and those would be refused.
TEST_F(SysHotKey, ActiveSetterActsOnlyOnAChange) {
    HotKey->SetActive(false);
    EXPECT_TRUE(Service.Calls.empty());
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    const auto callsBefore = Service.Calls.size();
    HotKey->SetActive(true);
    EXPECT_EQ(Service.Calls.size(), callsBefore);

    HotKey->SetActive(false);
    EXPECT_TRUE(Service.Registrations.empty());
    EXPECT_FALSE(HotKey->Entry(0).Registered);
    // Deactivating gives up the registration but keeps the entry, so a later activation has
    // something to register.
    EXPECT_EQ(HotKey->EntryCount(), 1);
}

// A refused entry keeps its place in the list. Entries 1 and 2 are refused here, yet the fourth
// entry still gets id 3, not 1.
TEST_F(SysHotKey, RefusedCombinationsStayUnregisteredAndAreNeverUnregistered) {
    HotKey->SetActive(true);
    Service.HoldElsewhere(MOD_CONTROL | MOD_ALT, VkC);
    EXPECT_TRUE(HotKey->AddEntry(KeyA, hmCtrl).Registered);
    EXPECT_FALSE(HotKey->AddEntry(KeyA, hmCtrl).Registered);         // held by entry 0
    EXPECT_FALSE(HotKey->AddEntry(KeyC, hmCtrl | hmAlt).Registered); // held by another program
    EXPECT_TRUE(HotKey->AddEntry(KeyA, hmCtrl | hmShift).Registered);

    // Drops the calls made while adding, so that only those caused by ClearEntries are compared
    // below.
    Service.Calls.clear();
    HotKey->ClearEntries();
    const TWindowHandle window = HotKey->WindowHandle();
    // Only ids 0 and 3 were granted, so only they are given back. An unregister call names just
    // the window and the id, which is why flags and key are 0 in the expected values.
    EXPECT_EQ(Service.Calls,
              (std::vector<TFakeHotKeyService::TCall>{{false, {window, 0, 0, 0}, true},
                                                      {false, {window, 3, 0, 0}, true}}));
}

// The id doubles as the index reported to the handler, so it has to follow when positions shift.
// Removing entry 0 moves B from 1 to 0 and C from 2 to 1.
TEST_F(SysHotKey, DeleteEntryRegistersTheRestUnderTheirNewIndexes) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    HotKey->AddEntry(KeyB, hmCtrl);
    HotKey->AddEntry(KeyC, hmCtrl);
    HotKey->DeleteEntry(0);

    EXPECT_EQ(HotKey->EntryCount(), 2);
    Press(MOD_CONTROL, VkB);
    Press(MOD_CONTROL, VkC);
    // The deleted combination is pressed last and must add nothing to Fired.
    Press(MOD_CONTROL, VkA);
    EXPECT_EQ(Fired, (std::vector<int>{0, 1}));
    const TWindowHandle window = HotKey->WindowHandle();
    EXPECT_EQ(RegistrationsOf(window), (std::vector<TRegistration>{{window, 0, MOD_CONTROL, VkB},
                                                                   {window, 1, MOD_CONTROL, VkC}}));
}

// Without registrations there are no ids to renumber, so the service must not be called at all.
TEST_F(SysHotKey, DeleteEntryWhileInactiveOnlyRemoves) {
    HotKey->AddEntry(KeyA, hmCtrl);
    HotKey->AddEntry(KeyB, hmCtrl);
    HotKey->DeleteEntry(0);
    EXPECT_TRUE(Service.Calls.empty());
    ASSERT_EQ(HotKey->EntryCount(), 1);
    EXPECT_EQ(HotKey->Entry(0).KeyCode, KeyB);
}

TEST_F(SysHotKey, ClearEntriesUnregistersAllAndKeepsActive) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    HotKey->AddEntry(KeyB, hmWin);
    HotKey->ClearEntries();
    EXPECT_EQ(HotKey->EntryCount(), 0);
    // Emptying the list is not a deactivation: an entry added afterwards registers at once.
    EXPECT_TRUE(HotKey->Active());
    EXPECT_TRUE(Service.Registrations.empty());

    EXPECT_TRUE(HotKey->AddEntry(KeyB, hmWin).Registered); // free again, under id 0
    EXPECT_EQ(Service.Registrations.at(0).Id, 0);
}

// The index is taken as it arrives, without comparing it with the entry count: the list is empty
// here and 3 is still reported.
TEST_F(SysHotKey, HotKeyMessageReportsTheLow16BitsOfWParamOnlyWhenAssigned) {
    const TWindowHandle window = HotKey->WindowHandle();
    // Only the low half of WParam counts, so 0x00010003 gives 3. In the next call the message
    // number has extra high bits, which are likewise ignored when the handler is chosen.
    Windows.SendMessage(window, WM_HOTKEY, 0x00010003, 0);
    Windows.SendMessage(window, WM_HOTKEY | 0x10000, 0xFFFF, 0);
    EXPECT_EQ(Fired, (std::vector<int>{3, 0xFFFF}));

    // With no handler assigned the message must pass without a call, since calling an empty
    // std::function throws.
    HotKey->OnHotKey = nullptr;
    Windows.SendMessage(window, WM_HOTKEY, 1, 0);
    EXPECT_EQ(Fired.size(), 2u);
}

// Assigning OnHotKey replaces the callable that is running at that moment. The running call must
// still finish normally, and the new handler takes over from the next message: the first message
// reaches only the old one, the second only the new one.
TEST_F(SysHotKey, HandlerMayReplaceItselfWhileRunning) {
    int second = 0;
    HotKey->OnHotKey = [&](TSysHotKey& sender, int index) {
        Fired.push_back(index);
        sender.OnHotKey = [&](TSysHotKey&, int) { ++second; };
    };
    const TWindowHandle window = HotKey->WindowHandle();
    Windows.SendMessage(window, WM_HOTKEY, 4, 0);
    Windows.SendMessage(window, WM_HOTKEY, 4, 0);
    EXPECT_EQ(Fired, std::vector<int>{4});
    EXPECT_EQ(second, 1);
}

// The single modifiers are checked by flag name and the combinations by number, which fixes the
// bit values as well. Ctrl with Alt is 2 + 1 = 3, Shift with Win is 4 + 8 = 12, and all four give
// 15.
TEST(SysHotKeyModifiers, ConvertToRegistrationFlags) {
    struct TCase {
        THotKeyModifiers Modifiers;
        unsigned Flags;
    };
    const TCase cases[] = {{0, 0},
                           {hmShift, MOD_SHIFT},
                           {hmCtrl, MOD_CONTROL},
                           {hmAlt, MOD_ALT},
                           {hmWin, MOD_WIN},
                           {hmCtrl | hmAlt, 3},
                           {hmShift | hmWin, 12},
                           {hmShift | hmCtrl | hmAlt | hmWin, 15}};
    for (const TCase& c : cases)
        EXPECT_EQ(TSysHotKey::ConvertModifiers(c.Modifiers), c.Flags) << int(c.Modifiers);
}

TEST_F(SysHotKey, HandsTheConvertedModifiersAndTheKeyCodesVirtualKeyToTheDesktop) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl | hmAlt);
    HotKey->AddEntry(100, hmShift | hmWin);
    // Key code 0 lies inside the table and maps to virtual key 0, so it is registered like the
    // others. Only a code outside the table is held back.
    EXPECT_TRUE(HotKey->AddEntry(0, hmCtrl).Registered);
    const TWindowHandle window = HotKey->WindowHandle();
    EXPECT_EQ(Service.Registrations,
              (std::vector<TRegistration>{
                  {window, 0, 3, VkA}, {window, 1, 12, 144}, {window, 2, MOD_CONTROL, 0}}));
}

TEST(SysHotKeyKeyCodes, EveryRowOfTheTable) {
    struct TCase {
        int KeyCode;
        int VirtualKey;
    };
    // Picks the codes where the virtual keys start or end a run, for instance 33 to 57 and then 34
    // to 65. The last three lie outside the table on either side and give -1.
    const TCase cases[] = {{0, 0},     {1, 3},     {2, 8},    {3, 9},    {4, 12},
                           {5, 13},    {6, 19},    {7, 20},   {8, 27},   {9, 32},
                           {18, 41},   {19, 43},   {20, 44},  {33, 57},  {34, 65},
                           {59, 90},   {60, 96},   {75, 111}, {76, 112}, {99, 135},
                           {100, 144}, {101, 145}, {102, -1}, {255, -1}, {-1, -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(TSysHotKey::VirtualKeyOfKeyCode(c.KeyCode), c.VirtualKey) << c.KeyCode;

    // Starting at -1 lets code 0 pass with virtual key 0. From there each value must be greater
    // than the one before, so no two codes can share a virtual key.
    int previous = -1;
    for (int keyCode = 0; keyCode < TSysHotKey::KeyCodeCount; ++keyCode) {
        EXPECT_GT(TSysHotKey::VirtualKeyOfKeyCode(keyCode), previous) << keyCode;
        previous = TSysHotKey::VirtualKeyOfKeyCode(keyCode);
    }
}

// Key names and key codes live in separate tables that both state a virtual key. A change to one
// alone would make a key chosen by name register as a different key.
TEST(SysHotKeyKeyCodes, AgreeWithTheKeyNameTable) {
    for (const TKeyName& key : KeyNames)
        EXPECT_EQ(TSysHotKey::VirtualKeyOfKeyCode(key.RegistrarKeyCode), key.VirtualKey)
            << key.Name;
}

// An entry with an unknown code stays in the list, unregistered, and the service is never asked.
// It still takes position 0, so the next entry gets id 1.
TEST_F(SysHotKey, KeyCodeOutsideTheTableRegistersNothing) {
    HotKey->SetActive(true);
    const TSysHotKeyItem item = HotKey->AddEntry(102, hmCtrl);
    EXPECT_FALSE(item.Registered);
    EXPECT_EQ(item.KeyCode, 102);
    EXPECT_EQ(HotKey->EntryCount(), 1);
    EXPECT_TRUE(Service.Calls.empty());
    EXPECT_TRUE(HotKey->AddEntry(KeyA, hmCtrl).Registered);
    EXPECT_EQ(Service.Registrations.at(0).Id, 1); // ids stay positions
}

// The window can be destroyed by something other than the component. The component then gives up
// its registrations and its active state, and still passes WM_DESTROY on to the default handling.
TEST_F(SysHotKey, DestroyedWindowDeactivates) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    const TWindowHandle window = HotKey->WindowHandle();
    Windows.DestroyWindow(window);
    EXPECT_FALSE(HotKey->Active());
    EXPECT_TRUE(Service.Registrations.empty());
    ASSERT_FALSE(Windows.DefaultHandled.empty());
    EXPECT_EQ(Windows.DefaultHandled.back().Message.Msg, WM_DESTROY);
}

TEST_F(SysHotKey, DestructionUnregistersThenDestroysTheWindow) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    HotKey->AddEntry(KeyB, hmCtrl);
    // The handle has to be read before the reset, because afterwards there is no component to ask.
    const TWindowHandle window = HotKey->WindowHandle();
    HotKey.reset();
    EXPECT_TRUE(Service.Registrations.empty());
    EXPECT_EQ(Windows.Destroyed, std::vector<TWindowHandle>{window});
}

using TCall = TFakeHotKeyService::TCall;

// Between the start and end of an update, changes are only gathered. Updates may be nested, and
// the end of the inner one hands nothing over.
TEST_F(SysHotKey, AnUpdateHandsItsChangesOverAtItsEndInOneChange) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    HotKey->AddEntry(KeyB, hmCtrl);
    const TWindowHandle window = HotKey->WindowHandle();
    Service.Calls.clear();
    // Counts handovers rather than single calls: the five calls below have to arrive as one
    // change.
    const int changesBefore = Service.Changes;
    {
        const TRegistrarUpdate outer(*HotKey);
        {
            const TRegistrarUpdate inner(*HotKey);
            HotKey->ClearEntries();
            EXPECT_FALSE(HotKey->AddEntry(KeyC, hmCtrl).Registered); // not handed over yet
            HotKey->AddEntry(KeyA, hmCtrl);
            HotKey->AddEntry(KeyA, hmCtrl);
        }
        EXPECT_TRUE(Service.Calls.empty()); // only the outermost end counts
    }
    EXPECT_EQ(Service.Changes, changesBefore + 1);
    // Releases come before registrations. A was held under id 0 and returns under id 1, which
    // would be refused if the old registration were still in place. The second A is refused
    // because the first has just taken the combination.
    EXPECT_EQ(Service.Calls, (std::vector<TCall>{{false, {window, 0, 0, 0}, true},
                                                 {false, {window, 1, 0, 0}, true},
                                                 {true, {window, 0, MOD_CONTROL, VkC}, true},
                                                 {true, {window, 1, MOD_CONTROL, VkA}, true},
                                                 {true, {window, 2, MOD_CONTROL, VkA}, false}}));
    EXPECT_TRUE(HotKey->Entry(0).Registered);
    EXPECT_TRUE(HotKey->Entry(1).Registered);
    EXPECT_FALSE(HotKey->Entry(2).Registered);
    Press(MOD_CONTROL, VkA);
    EXPECT_EQ(Fired, std::vector<int>{1});
}

// The handover happens in the destructor of the update, which also runs while an exception unwinds
// the block. Entries added before the throw are therefore not left waiting.
TEST_F(SysHotKey, AnUpdateLeftByAnExceptionStillRegistersWhatWasAdded) {
    HotKey->SetActive(true);
    try {
        const TRegistrarUpdate update(*HotKey);
        HotKey->AddEntry(KeyA, hmCtrl);
        throw std::runtime_error("damaged");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(HotKey->Entry(0).Registered);
    EXPECT_EQ(RegistrationsOf(HotKey->WindowHandle()).size(), 1u);
}

TEST_F(SysHotKey, DeactivationInsideAnUpdateDropsWhatWaited) {
    HotKey->SetActive(true);
    HotKey->AddEntry(KeyA, hmCtrl);
    {
        const TRegistrarUpdate update(*HotKey);
        HotKey->AddEntry(KeyB, hmCtrl);
        // A is registered and B still waits at this point. Deactivating releases A and discards
        // the waiting work, so the end of the update must not register B.
        HotKey->SetActive(false);
    }
    EXPECT_TRUE(Service.Registrations.empty());
    EXPECT_FALSE(HotKey->Entry(0).Registered);
    EXPECT_FALSE(HotKey->Entry(1).Registered);
    // The one register call is the one made for A before the update began. A count of two would
    // mean that B had reached the service for a moment.
    EXPECT_EQ(std::count_if(Service.Calls.begin(), Service.Calls.end(),
                            [](const TCall& call) { return call.Register; }),
              1);
}

} // namespace
