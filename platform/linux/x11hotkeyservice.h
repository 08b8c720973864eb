// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeyservice.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

// Hot keys as passive key grabs on the X root window, over Qt's own xcb connection. Without an
// X11 display every registration is refused.
class TX11HotKeyService : public THotKeyService, private QAbstractNativeEventFilter {
public:
    explicit TX11HotKeyService(TMessageWindows& windows);
    ~TX11HotKeyService() override;
    TX11HotKeyService(const TX11HotKeyService&) = delete;
    TX11HotKeyService& operator=(const TX11HotKeyService&) = delete;

    bool RegisterHotKey(TWindowHandle window, int id, unsigned modifiers, int virtualKey) override;
    bool UnregisterHotKey(TWindowHandle window, int id) override;
    // Every grab of the change is sent before any reply is read: one round trip for all. A grab
    // that a released registration holds and a new one wants stays held.
    std::vector<bool> ChangeHotKeys(TWindowHandle window, const std::vector<int>& released,
                                    const std::vector<THotKeyRequest>& requests) override;

    bool Available() const { return FConnection != nullptr; }

private:
    struct TGrab {
        std::uint8_t Keycode;
        std::uint16_t Modifiers; // with the lock bits of the variant
        bool operator==(const TGrab&) const = default;
    };
    struct TRegistration {
        TWindowHandle Window;
        int Id;
        unsigned Flags; // MOD_*
        int VirtualKey;
        std::uint32_t Keysym;      // 0 for virtual key 0
        std::uint16_t Modifiers;   // X modifier mask of Flags
        std::vector<TGrab> Wanted; // what the current keyboard map needs grabbed
        std::vector<TGrab> Grabs;  // what is held
    };
    struct TKeySymbolsFree {
        void operator()(_XCBKeySymbols* symbols) const;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool KeyPressed(std::uint8_t keycode, std::uint16_t state, std::uint32_t time);
    bool KeyReleased(std::uint8_t keycode, std::uint32_t time);

    static std::uint32_t GrabKey(const TGrab& grab) {
        return std::uint32_t(grab.Modifiers) << 8 | grab.Keycode;
    }
    static TGrab GrabOfKey(std::uint32_t key) {
        return {static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint16_t>(key >> 8)};
    }
    static std::uint64_t KeysymKey(std::uint16_t modifiers, std::uint32_t keysym) {
        return std::uint64_t(modifiers) << 32 | keysym;
    }
    // What a registration holds, so a press or a new registration finds it without a search.
    void Take(TRegistration& registration);
    void Release(const TRegistration& registration);
    void ReadKeyboardMap();
    std::vector<std::uint8_t> KeycodesOf(std::uint32_t keysym) const;
    std::vector<TGrab> GrabsOf(const TRegistration& registration) const;
    bool HeldHere(const TRegistration& registration) const;
    // Grabs what each registration wants, taking what it finds in spare instead of grabbing it
    // anew, and ungrabs whatever of spare is left; whether each registration got all it wants.
    // A registration that did not holds nothing.
    std::vector<bool> Grab(const std::vector<TRegistration*>& registrations,
                           std::unordered_set<std::uint32_t> spare);
    // Without a flush: the callers flush once for all.
    void Ungrab(TRegistration& registration);
    void ScheduleRegrab();
    void Regrab();

    TMessageWindows& FWindows;
    xcb_connection_t* FConnection = nullptr;
    std::uint32_t FRoot = 0;
    std::uint8_t FXkbFirstEvent = 0; // 0 when the server has no XKB
    std::unique_ptr<_XCBKeySymbols, TKeySymbolsFree> FKeySymbols;
    mutable std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> FKeycodesOfKeysym;
    std::vector<std::uint16_t> FLockVariants; // every combination of the lock modifier bits
    std::uint16_t FNumLockMask = 0;           // 0 when no modifier carries NumLock
    // By window and id; a window may hold an id twice, as on Windows.
    std::multimap<std::pair<TWindowHandle, int>, TRegistration> FRegistrations;
    // By grab (keycode with every modifier bit, locks included, since the keypad is another key
    // with NumLock on than off), and by X modifiers with keysym; only of a non-zero virtual key.
    std::unordered_map<std::uint32_t, TRegistration*> FTakenGrabs;
    std::unordered_set<std::uint64_t> FTakenKeysyms;
    std::set<std::uint8_t> FHeld; // keycodes whose press fired, until released
    std::map<std::uint8_t, std::uint32_t> FReleaseTime; // keycode -> time of its last release
    bool FRegrabPending = false;
    QObject FContext;
};
