#include "journalplayerx11.h"

#include "virtualkeys.h"

#include <QLoggingCategory>

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

Q_LOGGING_CATEGORY(lcJournal, "quorvane.journal", QtWarningMsg)

namespace {

// Events pulled and sent per turn of the event loop.
constexpr std::size_t BatchSize = 256;
// Held Shift, Ctrl, Alt or Super would turn typed text into shortcuts.
constexpr int ModifierPollMs = 10;
constexpr qint64 ModifierWaitMs = 1000;
// Clients read a changed keymap only when they handle the key event, so a lent keycode keeps its
// symbol for a while after its last press.
constexpr int RestoreDelayMs = 200;

constexpr int VkShift = 16;
constexpr int VkControl = 17;
constexpr int VkMenu = 18;
constexpr int VkLWin = 91;
constexpr int VkRWin = 92;

bool IsPress(std::uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// Keys that do not auto-repeat, and that a string may hold down across many others.
bool IsModifier(std::uint32_t virtualKey) {
    return virtualKey == VkShift || virtualKey == VkControl || virtualKey == VkMenu ||
           virtualKey == VkLWin || virtualKey == VkRWin || (virtualKey >= 160 && virtualKey <= 165);
}

constexpr std::uint8_t Press = XCB_KEY_PRESS;
constexpr std::uint8_t Release = XCB_KEY_RELEASE;

bool IsRelease(std::uint32_t message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

void WarnOnError(xcb_connection_t* connection, xcb_void_cookie_t cookie, const char* what) {
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{
            xcb_request_check(connection, cookie), &std::free})
        qCWarning(lcJournal, "%s failed (X error %d)", what, error->error_code);
}

} // namespace

TJournalPlayerX11::TJournalPlayerX11(TKeyboardX11& keyboard) : FKeyboard(keyboard) {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Step(); });
}

TJournalPlayerX11::~TJournalPlayerX11() {
    RestoreKeycodes();
}

THookHandle TJournalPlayerX11::SetWindowsHookEx(int idHook, THookProc procedure) {
    if (idHook != WH_JOURNALPLAYBACK || procedure == nullptr || FProcedure != nullptr)
        return 0;
    if (xcb_connection_has_error(FKeyboard.Connection()))
        return 0;
    FProcedure = procedure;
    FHandle = ++FLastHandle;
    if (FBorrowed.empty())
        FSpare = FKeyboard.SpareKeycodes();
    FWaitStarted.start();
    FPhase = TPhase::WaitingForModifiers;
    FTimer.start(0);
    return FHandle;
}

bool TJournalPlayerX11::UnhookWindowsHookEx(THookHandle hook) {
    if (FProcedure == nullptr || hook != FHandle)
        return false;
    FProcedure = nullptr;
    return true;
}

std::int32_t TJournalPlayerX11::CallNextHookEx(THookHandle, std::int32_t, std::uint32_t,
                                               TEventMsg*) {
    return 0; // no other journal hook in this process
}

void TJournalPlayerX11::Step() {
    switch (FPhase) {
    case TPhase::Idle:
        return;
    case TPhase::WaitingForModifiers:
        if (FWaitStarted.elapsed() < ModifierWaitMs &&
            FKeyboard.AnyKeyDown({VkShift, VkControl, VkMenu, VkLWin, VkRWin})) {
            FTimer.start(ModifierPollMs);
            return;
        }
        FPhase = TPhase::Playing;
        break;
    case TPhase::Recycling:
        RestoreKeycodes();
        FPhase = TPhase::Playing;
        break;
    case TPhase::Settling:
        RestoreKeycodes();
        FPhase = TPhase::Idle;
        if (OnIdle)
            OnIdle();
        return;
    case TPhase::Playing:
        break;
    }

    // A key left down at the end of a batch stays down until the loop turns again; a main
    // thread busy for longer than the server's auto-repeat delay would make it repeat. So a
    // batch ends only once every key but a modifier is up again.
    int held = 0;
    while (FProcedure != nullptr &&
           (FPending.size() < BatchSize || (held > 0 && FPending.size() < 2 * BatchSize))) {
        TEventMsg event{};
        FProcedure(HC_GETNEXT, 0, &event);
        FPending.push_back(event);
        FProcedure(HC_SKIP, 0, nullptr);
        if (!IsModifier(event.paramL)) {
            if (IsPress(event.message))
                ++held;
            else if (IsRelease(event.message) && held > 0)
                --held;
        }
    }
    if (!InjectPending()) {
        // Out of spare keycodes: give the lent ones back once clients have read them.
        FPhase = TPhase::Recycling;
        FTimer.start(RestoreDelayMs);
    } else if (FProcedure != nullptr || !FPending.empty()) {
        FTimer.start(0);
    } else if (!FBorrowed.empty()) {
        FPhase = TPhase::Settling;
        FTimer.start(RestoreDelayMs);
    } else {
        FPhase = TPhase::Idle;
        if (OnIdle)
            OnIdle();
    }
}

xcb_keycode_t TJournalPlayerX11::BorrowKeycode(xcb_keysym_t sym,
                                               std::vector<xcb_keycode_t>& fresh) {
    if (const auto lent = FBorrowed.find(sym); lent != FBorrowed.end())
        return lent->second;
    if (FBorrowed.size() == FSpare.size())
        return 0;
    const xcb_keycode_t keycode = FSpare[FBorrowed.size()];
    FBorrowed.emplace(sym, keycode);
    fresh.push_back(keycode);
    return keycode;
}

// Returns false when it stopped early for want of a spare keycode.
bool TJournalPlayerX11::InjectPending() {
    xcb_connection_t* connection = FKeyboard.Connection();
    struct TKeyAction {
        std::uint8_t Type;
        xcb_keycode_t Keycode;
    };
    std::vector<TKeyAction> actions;
    const std::uint32_t shiftScan = FKeyboard.MapVirtualKey(VkShift);
    const auto shiftKeycode = static_cast<xcb_keycode_t>(shiftScan == 0 ? 0 : shiftScan + 8);
    std::vector<xcb_keycode_t> fresh;
    bool complete = true;
    std::size_t used = 0;
    for (; used < FPending.size(); ++used) {
        const TEventMsg& event = FPending[used];
        if (!IsPress(event.message) && !IsRelease(event.message))
            continue;
        const bool press = IsPress(event.message);
        if (event.paramL == VK_PACKET || event.paramH == 0) {
            // A character or key the keymap lacks: lend it a spare keycode.
            const xcb_keysym_t sym = event.paramL == VK_PACKET
                                         ? xkb_utf32_to_keysym(event.paramH)
                                         : KeysymOfVirtualKey(static_cast<int>(event.paramL));
            if (sym == XKB_KEY_NoSymbol) {
                qCWarning(lcJournal, "No key types virtual key %u (%u)", event.paramL,
                          event.paramH);
                continue;
            }
            const xcb_keysym_t lower = xkb_keysym_to_lower(sym);
            const xcb_keycode_t keycode = BorrowKeycode(lower, fresh);
            if (keycode == 0 && FBorrowed.empty()) {
                qCWarning(lcJournal, "No spare keycode to type keysym 0x%x", sym);
                continue;
            }
            if (keycode == 0) {
                complete = false;
                break;
            }
            // A lent letter key has both cases, so it is typed, like the layout's own letters,
            // with Shift set to give the wanted case under the CapsLock state of the moment.
            const bool upper = lower != sym;
            const bool cased = upper || xkb_keysym_to_upper(sym) != sym;
            if (press)
                FFlipShift = cased && ((FShiftDown != FKeyboard.IsCapsLockOn()) != upper);
            if (press && FFlipShift)
                actions.push_back({FShiftDown ? Release : Press, shiftKeycode});
            actions.push_back({press ? Press : Release, keycode});
            if (!press && FFlipShift) {
                actions.push_back({FShiftDown ? Press : Release, shiftKeycode});
                FFlipShift = false;
            }
            continue;
        }
        if (event.paramH + 8 > 255)
            continue;
        const auto keycode = static_cast<xcb_keycode_t>(event.paramH + 8);
        if (keycode == shiftKeycode)
            FShiftDown = press;
        actions.push_back({press ? Press : Release, keycode});
    }
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(used));

    MapKeycodes(fresh, false);
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(actions.size());
    for (const auto& action : actions)
        if (action.Keycode != 0)
            cookies.push_back(xcb_test_fake_input_checked(connection, action.Type, action.Keycode,
                                                          XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    xcb_flush(connection);
    // The first check waits for the server to have handled the whole batch.
    for (const auto cookie : cookies)
        WarnOnError(connection, cookie, "Sending a key");
    return complete;
}

// Gives each keycode its borrowed keysym, or none again, one request per run of keycodes.
void TJournalPlayerX11::MapKeycodes(const std::vector<xcb_keycode_t>& keycodes, bool restore) {
    if (keycodes.empty())
        return;
    std::map<xcb_keycode_t, xcb_keysym_t> symbols;
    for (const auto& [sym, keycode] : FBorrowed)
        if (std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end())
            symbols[keycode] = restore ? XKB_KEY_NoSymbol : sym;
    xcb_connection_t* connection = FKeyboard.Connection();
    auto run = symbols.begin();
    while (run != symbols.end()) {
        std::vector<xcb_keysym_t> syms;
        auto next = run;
        xcb_keycode_t expected = run->first;
        while (next != symbols.end() && next->first == expected) {
            // Both cases of a letter; any other symbol on both levels, so Shift cannot change it.
            syms.push_back(next->second);
            syms.push_back(restore ? XKB_KEY_NoSymbol : xkb_keysym_to_upper(next->second));
            ++next;
            ++expected;
        }
        const auto count = static_cast<std::uint8_t>(syms.size() / 2);
        WarnOnError(
            connection,
            xcb_change_keyboard_mapping_checked(connection, count, run->first, 2, syms.data()),
            restore ? "Restoring a spare keycode" : "Lending a spare keycode");
        run = next;
    }
}

void TJournalPlayerX11::RestoreKeycodes() {
    std::vector<xcb_keycode_t> keycodes;
    for (const auto& entry : FBorrowed)
        keycodes.push_back(entry.second);
    MapKeycodes(keycodes, true);
    FBorrowed.clear();
}
