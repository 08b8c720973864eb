// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalplayerx11.h"

#include "logcategory.h"
#include "virtualkeycodes.h"
#include "virtualkeys.h"
#include "xcbreply.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

QUORVANE_LOGGING_CATEGORY(lcJournal, "quorvane.journal")

namespace {

// Events pulled and sent per turn of the event loop.
constexpr std::size_t BatchSize = 256;
// Held Shift, Ctrl, Alt or Super would turn typed text into shortcuts: wait for the user to let
// go, and type nothing if that takes too long.
constexpr int ModifierPollMs = 10;
constexpr qint64 ModifierWaitMs = 5000;
// Clients read a changed keymap only when they handle the key event, so a lent keycode keeps its
// symbol for a while after its last press.
constexpr int RestoreDelayMs = 200;

bool IsPress(std::uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// Keys that do not auto-repeat, and that a string may hold down across many others.
bool IsModifier(std::uint32_t virtualKey) {
    return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU ||
           virtualKey == VK_LWIN || virtualKey == VK_RWIN ||
           (virtualKey >= VK_LSHIFT && virtualKey <= VK_RMENU);
}

constexpr std::uint8_t Press = XCB_KEY_PRESS;
constexpr std::uint8_t Release = XCB_KEY_RELEASE;

bool IsRelease(std::uint32_t message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

void WarnOnError(xcb_connection_t* connection, xcb_void_cookie_t cookie, const char* what) {
    if (const TXcbReply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)})
        qCWarning(lcJournal, "%s failed (X error %d)", what, error->error_code);
}

// The root window property that lists lent keycodes, four numbers a loan: the window of the
// lending run (gone once the run has ended), the keycode, and its two lent keysyms.
constexpr char LoansName[] = "_QUORVANE_LENT_KEYCODES";
constexpr std::size_t LoanFields = 4;

xcb_window_t RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const TXcbReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr)};
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Read and written under a server grab, so two runs that lend at once keep each other's loans.
class TLoanRecord {
public:
    TLoanRecord(xcb_connection_t* connection, xcb_atom_t atom)
        : FConnection(connection), FAtom(atom) {
        xcb_grab_server(FConnection);
        const TXcbReply<xcb_get_property_reply_t> reply{
            xcb_get_property_reply(FConnection,
                                   xcb_get_property(FConnection, 0, RootWindow(FConnection), FAtom,
                                                    XCB_ATOM_CARDINAL, 0, 1 << 16),
                                   nullptr)};
        if (reply && reply->format == 32) {
            const auto* values =
                static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            const auto count =
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
            FLoans.assign(values, values + count - count % LoanFields);
        }
    }
    ~TLoanRecord() {
        const xcb_window_t root = RootWindow(FConnection);
        if (FLoans.empty())
            xcb_delete_property(FConnection, root, FAtom);
        else
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, root, FAtom, XCB_ATOM_CARDINAL,
                                32, static_cast<std::uint32_t>(FLoans.size()), FLoans.data());
        xcb_ungrab_server(FConnection);
        xcb_flush(FConnection);
    }
    TLoanRecord(const TLoanRecord&) = delete;
    TLoanRecord& operator=(const TLoanRecord&) = delete;

    void Add(std::initializer_list<std::uint32_t> loan) { FLoans.insert(FLoans.end(), loan); }

    // Keeps the loans for which keep(loan) is true; loan points at the loan's four numbers.
    template <typename TKeep> void Filter(TKeep keep) {
        std::vector<std::uint32_t> kept;
        for (auto loan = FLoans.begin(); loan != FLoans.end(); loan += LoanFields)
            if (keep(&*loan))
                kept.insert(kept.end(), loan, loan + LoanFields);
        FLoans = std::move(kept);
    }

private:
    std::vector<std::uint32_t> FLoans;
    xcb_connection_t* FConnection;
    xcb_atom_t FAtom;
};

// Whether the keycode still has exactly the keysyms it was lent, so a mapping the user made
// since is never taken for a loan.
bool StillLent(xcb_connection_t* connection, xcb_keycode_t keycode, xcb_keysym_t lower,
               xcb_keysym_t upper) {
    const TXcbReply<xcb_get_keyboard_mapping_reply_t> reply{xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, keycode, 1), nullptr)};
    if (!reply || reply->keysyms_per_keycode < 2)
        return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    return syms[0] == lower && syms[1] == upper;
}

bool WindowExists(xcb_connection_t* connection, xcb_window_t window) {
    const TXcbReply<xcb_get_window_attributes_reply_t> reply{xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr)};
    return reply != nullptr;
}

} // namespace

TJournalPlayerX11::TJournalPlayerX11(TKeyboardX11& keyboard) : FKeyboard(keyboard) {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Step(); });
    FLoansAtom = InternAtom(FKeyboard.Connection(), LoansName);
    GiveBackLoansOfEndedRuns();
}

TJournalPlayerX11::~TJournalPlayerX11() {
    Abort();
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
    // From the procedure itself, at the end: what was pulled is still played.
    if (!FPulling) {
        Abort();
        if (OnIdle)
            OnIdle();
    }
    return true;
}

std::int32_t TJournalPlayerX11::CallNextHookEx(THookHandle, std::int32_t, std::uint32_t,
                                               TEventMsg*) {
    return 0; // no other journal hook in this process
}

void TJournalPlayerX11::Step() {
    xcb_connection_t* connection = FKeyboard.Connection();
    if (FPhase != TPhase::Idle && xcb_connection_has_error(connection)) {
        Cancel("the connection to the X server was closed");
        return;
    }
    switch (FPhase) {
    case TPhase::Idle:
        return;
    case TPhase::WaitingForModifiers:
        if (FKeyboard.AnyKeyDown({VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN})) {
            if (FWaitStarted.elapsed() < ModifierWaitMs)
                FTimer.start(ModifierPollMs);
            else
                Cancel("Shift, Ctrl, Alt or Super is still held down after " +
                       std::to_string(ModifierWaitMs / 1000) + " s");
            return;
        }
        FPhase = TPhase::Playing;
        break;
    case TPhase::Recycling:
        RestoreKeycodes(connection);
        FPhase = TPhase::Playing;
        break;
    case TPhase::Settling:
        RestoreKeycodes(connection);
        if (!FBorrowed.empty())
            Abort();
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
        FPulling = true;
        FProcedure(HC_GETNEXT, 0, &event);
        FPending.push_back(event);
        FProcedure(HC_SKIP, 0, nullptr);
        FPulling = false;
        if (!IsModifier(event.paramL)) {
            if (IsPress(event.message))
                ++held;
            else if (IsRelease(event.message) && held > 0)
                --held;
        }
    }
    const bool complete = InjectPending();
    if (xcb_connection_has_error(connection)) {
        Cancel("the connection to the X server was closed");
    } else if (!complete) {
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
    const std::uint32_t shiftScan = FKeyboard.MapVirtualKey(VK_SHIFT);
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

    MapKeycodes(connection, fresh, false);
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(actions.size());
    FInFlight.clear();
    for (const auto& action : actions) {
        if (action.Keycode == 0)
            continue;
        cookies.push_back(xcb_test_fake_input_checked(connection, action.Type, action.Keycode,
                                                      XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
        if (action.Type == Press) {
            FDown.insert(action.Keycode);
            FInFlight.insert(action.Keycode);
        } else {
            FDown.erase(action.Keycode);
        }
    }
    xcb_flush(connection);
    // The first check waits for the server to have handled the whole batch.
    for (const auto cookie : cookies)
        WarnOnError(connection, cookie, "Sending a key");
    if (!xcb_connection_has_error(connection))
        FInFlight.clear();
    return complete;
}

// Gives each keycode its borrowed keysym, or none again, one request per run of keycodes.
void TJournalPlayerX11::MapKeycodes(xcb_connection_t* connection,
                                    const std::vector<xcb_keycode_t>& keycodes, bool restore) {
    if (keycodes.empty())
        return;
    if (!restore)
        RecordLoans(connection, keycodes);
    std::map<xcb_keycode_t, xcb_keysym_t> symbols;
    for (const auto& [sym, keycode] : FBorrowed)
        if (std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end())
            symbols[keycode] = restore ? XKB_KEY_NoSymbol : sym;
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
    if (restore)
        ForgetLoans(connection, keycodes);
}

void TJournalPlayerX11::RestoreKeycodes(xcb_connection_t* connection) {
    std::vector<xcb_keycode_t> keycodes;
    for (const auto& entry : FBorrowed)
        keycodes.push_back(entry.second);
    MapKeycodes(connection, keycodes, true);
    // Kept when the connection failed, for Abort to give back through another.
    if (!xcb_connection_has_error(connection))
        FBorrowed.clear();
}

void TJournalPlayerX11::ReleaseHeldKeys(xcb_connection_t* connection) {
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t keycode : FDown)
        cookies.push_back(xcb_test_fake_input_checked(connection, Release, keycode,
                                                      XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    xcb_flush(connection);
    for (const auto cookie : cookies)
        WarnOnError(connection, cookie, "Releasing a key");
    FDown.clear();
    FInFlight.clear();
    FShiftDown = false;
    FFlipShift = false;
}

void TJournalPlayerX11::Abort() {
    FTimer.stop();
    FProcedure = nullptr;
    FPending.clear();
    FPhase = TPhase::Idle;
    if (FDown.empty() && FInFlight.empty() && FBorrowed.empty())
        return;
    xcb_connection_t* connection = FKeyboard.Connection();
    xcb_connection_t* own = nullptr;
    if (xcb_connection_has_error(connection)) {
        own = xcb_connect(nullptr, nullptr);
        connection = own;
        // The server may have run a press of the last batch and dropped its release.
        FDown.insert(FInFlight.begin(), FInFlight.end());
    }
    if (xcb_connection_has_error(connection)) {
        qCWarning(lcJournal, "Cannot reach the X server to release keys and give keycodes back");
        FDown.clear();
        FInFlight.clear();
        FBorrowed.clear();
    } else {
        ReleaseHeldKeys(connection);
        RestoreKeycodes(connection);
    }
    if (own)
        xcb_disconnect(own);
}

void TJournalPlayerX11::Cancel(const std::string& reason) {
    Abort();
    if (OnCancelJournal)
        OnCancelJournal(reason);
    if (OnIdle)
        OnIdle();
}

void TJournalPlayerX11::RecordLoans(xcb_connection_t* connection,
                                    const std::vector<xcb_keycode_t>& keycodes) {
    if (FLoansAtom == XCB_ATOM_NONE)
        return;
    if (FLoanOwner == 0) {
        FLoanOwner = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, FLoanOwner, RootWindow(connection), 0,
                          0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
    }
    TLoanRecord record(connection, FLoansAtom);
    for (const auto& [sym, keycode] : FBorrowed)
        if (std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end())
            record.Add({FLoanOwner, keycode, sym, xkb_keysym_to_upper(sym)});
}

void TJournalPlayerX11::ForgetLoans(xcb_connection_t* connection,
                                    const std::vector<xcb_keycode_t>& keycodes) {
    if (FLoansAtom == XCB_ATOM_NONE)
        return;
    TLoanRecord record(connection, FLoansAtom);
    record.Filter([&](const std::uint32_t* loan) {
        return loan[0] != FLoanOwner ||
               std::find(keycodes.begin(), keycodes.end(), loan[1]) == keycodes.end();
    });
}

void TJournalPlayerX11::GiveBackLoansOfEndedRuns() {
    xcb_connection_t* connection = FKeyboard.Connection();
    if (FLoansAtom == XCB_ATOM_NONE)
        return;
    TLoanRecord record(connection, FLoansAtom);
    record.Filter([connection](const std::uint32_t* loan) {
        if (WindowExists(connection, loan[0]))
            return true; // still typing
        const auto keycode = static_cast<xcb_keycode_t>(loan[1]);
        if (StillLent(connection, keycode, loan[2], loan[3])) {
            const xcb_keysym_t none[2] = {XKB_KEY_NoSymbol, XKB_KEY_NoSymbol};
            WarnOnError(connection,
                        xcb_change_keyboard_mapping_checked(connection, 1, keycode, 2, none),
                        "Giving back a keycode an ended run had lent");
        }
        return false;
    });
}
