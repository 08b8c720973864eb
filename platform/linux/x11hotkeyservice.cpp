// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11hotkeyservice.h"

#include "logcategory.h"
#include "virtualkeys.h"
#include "xcbreply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xcb's XKB header names a field 'explicit', a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

QUORVANE_LOGGING_CATEGORY(lcHotKeys, "quorvane.hotkeys")

namespace {

constexpr std::uint16_t HotKeyModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

std::uint16_t XModifiersOf(unsigned flags) {
    std::uint16_t mask = 0;
    if (flags & MOD_ALT)
        mask |= XCB_MOD_MASK_1;
    if (flags & MOD_CONTROL)
        mask |= XCB_MOD_MASK_CONTROL;
    if (flags & MOD_SHIFT)
        mask |= XCB_MOD_MASK_SHIFT;
    if (flags & MOD_WIN)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

void TX11HotKeyService::TKeySymbolsFree::operator()(_XCBKeySymbols* symbols) const {
    xcb_key_symbols_free(symbols);
}

TX11HotKeyService::TX11HotKeyService(TMessageWindows& windows) : FWindows(windows) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) {
        qCWarning(lcHotKeys,
                  "Not running on an X11 display (Wayland without XWayland, or no display): "
                  "system-wide hot keys are unavailable.");
        return;
    }
    FConnection = connection;
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;

    if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(FConnection, &xcb_xkb_id);
        xkb && xkb->present) {
        FXkbFirstEvent = xkb->first_event;
    }
    ReadKeyboardMap();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TX11HotKeyService::~TX11HotKeyService() {
    // Without the application Qt's connection is gone, and the grabs with it.
    if (!FConnection || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (auto& [key, registration] : FRegistrations)
        Ungrab(registration);
    xcb_flush(FConnection);
}

void TX11HotKeyService::Take(TRegistration& registration) {
    if (registration.VirtualKey == 0)
        return;
    FTakenKeysyms.insert(KeysymKey(registration.Modifiers, registration.Keysym));
    for (const TGrab& grab : registration.Wanted)
        FTakenGrabs.emplace(GrabKey(grab), &registration);
}

void TX11HotKeyService::Release(const TRegistration& registration) {
    if (registration.VirtualKey == 0)
        return;
    FTakenKeysyms.erase(KeysymKey(registration.Modifiers, registration.Keysym));
    for (const TGrab& grab : registration.Wanted)
        FTakenGrabs.erase(GrabKey(grab));
}

void TX11HotKeyService::ReadKeyboardMap() {
    FKeySymbols.reset(xcb_key_symbols_alloc(FConnection));
    FKeycodesOfKeysym.clear();

    // The lock modifiers sit on whatever bits the current map gives them; Lock is fixed.
    std::vector<std::uint16_t> locks{XCB_MOD_MASK_LOCK};
    std::uint16_t numLock = 0;
    TXcbReply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(
        FConnection, xcb_get_modifier_mapping(FConnection), nullptr));
    if (map) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(map.get());
        const int perModifier = map->keycodes_per_modifier;
        for (std::uint32_t keysym :
             {std::uint32_t(XKB_KEY_Num_Lock), std::uint32_t(XKB_KEY_Scroll_Lock)}) {
            const std::vector<std::uint8_t> lockKeys = KeycodesOf(keysym);
            for (int modifier = 0; modifier < 8; ++modifier) {
                const auto mask = static_cast<std::uint16_t>(1u << modifier);
                const bool holds =
                    std::any_of(keycodes + modifier * perModifier,
                                keycodes + (modifier + 1) * perModifier, [&](xcb_keycode_t k) {
                                    return k != 0 && std::find(lockKeys.begin(), lockKeys.end(),
                                                               k) != lockKeys.end();
                                });
                // A lock on a hot key modifier bit would change what the hot key means.
                if (!holds || (mask & HotKeyModifierMask))
                    continue;
                if (keysym == XKB_KEY_Num_Lock)
                    numLock = mask;
                if (std::find(locks.begin(), locks.end(), mask) == locks.end())
                    locks.push_back(mask);
            }
        }
    } else {
        qCWarning(lcHotKeys,
                  "Could not read the modifier map; hot keys may not fire with NumLock on");
    }
    FNumLockMask = numLock;
    FLockVariants.clear();
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        std::uint16_t variant = 0;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i))
                variant |= locks[i];
        FLockVariants.push_back(variant);
    }
}

std::vector<std::uint8_t> TX11HotKeyService::KeycodesOf(std::uint32_t keysym) const {
    if (!FKeySymbols || keysym == 0)
        return {};
    // Each lookup searches the whole map, and an activation pass asks once per entry.
    const auto [known, added] = FKeycodesOfKeysym.try_emplace(keysym);
    if (!added)
        return known->second;
    // Every keycode with the keysym at any level or group.
    std::vector<std::uint8_t>& result = known->second;
    TXcbReply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(FKeySymbols.get(), keysym));
    for (const xcb_keycode_t* k = keycodes.get(); k && *k != XCB_NO_SYMBOL; ++k)
        if (std::find(result.begin(), result.end(), *k) == result.end())
            result.push_back(*k);
    return result;
}

// Every lock variant, or the hot key stops firing while NumLock or CapsLock is on; but the
// keypad follows NumLock: its digits count only with NumLock on, and with it off the same keys
// are Home, End, the arrows and the rest.
std::vector<TX11HotKeyService::TGrab>
TX11HotKeyService::GrabsOf(const TRegistration& registration) const {
    std::vector<TGrab> grabs;
    auto add = [&](std::uint32_t keysym, auto numLockAllows) {
        for (std::uint8_t keycode : KeycodesOf(keysym))
            for (std::uint16_t variant : FLockVariants) {
                const TGrab grab{keycode,
                                 static_cast<std::uint16_t>(registration.Modifiers | variant)};
                if (numLockAllows((variant & FNumLockMask) != 0) &&
                    std::find(grabs.begin(), grabs.end(), grab) == grabs.end())
                    grabs.push_back(grab);
            }
    };
    if (FollowsNumLock(registration.VirtualKey))
        add(registration.Keysym, [](bool numLock) { return numLock; });
    else
        add(registration.Keysym, [](bool) { return true; });
    add(KeypadKeysymOfVirtualKey(registration.VirtualKey), [](bool numLock) { return !numLock; });
    return grabs;
}

bool TX11HotKeyService::HeldHere(const TRegistration& registration) const {
    // Looked up, not searched for: an activation pass asks this once per entry.
    return FTakenKeysyms.contains(KeysymKey(registration.Modifiers, registration.Keysym)) ||
           std::any_of(registration.Wanted.begin(), registration.Wanted.end(),
                       [&](const TGrab& grab) { return FTakenGrabs.contains(GrabKey(grab)); });
}

std::vector<bool> TX11HotKeyService::Grab(const std::vector<TRegistration*>& registrations,
                                          std::unordered_set<std::uint32_t> spare) {
    struct TAttempt {
        TGrab Grab;
        xcb_void_cookie_t Cookie;
    };
    std::vector<std::vector<TAttempt>> attempts(registrations.size());
    for (std::size_t i = 0; i < registrations.size(); ++i)
        for (const TGrab& grab : registrations[i]->Wanted) {
            if (spare.erase(GrabKey(grab)) != 0)
                registrations[i]->Grabs.push_back(grab);
            else
                attempts[i].push_back(
                    {grab, xcb_grab_key_checked(FConnection, 0, FRoot, grab.Modifiers, grab.Keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    // The first check waits for the server to answer everything sent; the others find their
    // answer read already.
    std::vector<bool> granted(registrations.size(), true);
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        for (const TAttempt& attempt : attempts[i]) {
            TXcbReply<xcb_generic_error_t> error(xcb_request_check(FConnection, attempt.Cookie));
            if (!error) {
                registrations[i]->Grabs.push_back(attempt.Grab);
                continue;
            }
            granted[i] = false;
            if (error->error_code != XCB_ACCESS)
                qCWarning(lcHotKeys, "Grabbing keycode %u failed with X error %u",
                          attempt.Grab.Keycode, error->error_code);
        }
        if (!granted[i])
            Ungrab(*registrations[i]);
    }
    for (std::uint32_t key : spare) {
        const TGrab grab = GrabOfKey(key);
        xcb_ungrab_key(FConnection, grab.Keycode, FRoot, grab.Modifiers);
    }
    xcb_flush(FConnection);
    return granted;
}

void TX11HotKeyService::Ungrab(TRegistration& registration) {
    // Releasing a grab this client holds cannot fail, so no round trip is spent on it.
    for (const TGrab& grab : registration.Grabs)
        xcb_ungrab_key(FConnection, grab.Keycode, FRoot, grab.Modifiers);
    registration.Grabs.clear();
}

bool TX11HotKeyService::RegisterHotKey(TWindowHandle window, int id, unsigned modifiers,
                                       int virtualKey) {
    return ChangeHotKeys(window, {}, {{id, modifiers, virtualKey, {}}}).front();
}

bool TX11HotKeyService::UnregisterHotKey(TWindowHandle window, int id) {
    const auto found = FRegistrations.find(std::pair(window, id));
    if (found == FRegistrations.end())
        return false;
    Ungrab(found->second);
    xcb_flush(FConnection);
    Release(found->second);
    FRegistrations.erase(found);
    return true;
}

std::vector<bool> TX11HotKeyService::ChangeHotKeys(TWindowHandle window,
                                                   const std::vector<int>& released,
                                                   const std::vector<THotKeyRequest>& requests) {
    std::vector<bool> results(requests.size(), false);
    if (!FConnection)
        return results;
    std::unordered_set<std::uint32_t> spare;
    for (int id : released) {
        const auto found = FRegistrations.find(std::pair(window, id));
        if (found == FRegistrations.end())
            continue;
        for (const TGrab& grab : found->second.Grabs)
            spare.insert(GrabKey(grab));
        Release(found->second);
        FRegistrations.erase(found);
    }

    // Each registration is taken before the next is looked at, so that the change cannot hold
    // one combination twice; the server's answer comes for all of them together.
    using TPlace = decltype(FRegistrations)::iterator;
    std::vector<TPlace> places;
    std::vector<std::size_t> placeRequests;
    const bool windowExists = FWindows.IsWindow(window);
    for (std::size_t i = 0; i < requests.size() && windowExists; ++i) {
        const THotKeyRequest& request = requests[i];
        if ((request.Modifiers & ~0xFu) != 0)
            continue;
        TRegistration registration{window,
                                   request.Id,
                                   request.Modifiers,
                                   request.VirtualKey,
                                   KeysymOfVirtualKey(request.VirtualKey),
                                   XModifiersOf(request.Modifiers),
                                   {},
                                   {}};
        if (request.VirtualKey == 0) {
            FRegistrations.emplace(std::pair(window, request.Id), std::move(registration));
            results[i] = true;
            continue;
        }
        if (registration.Keysym == 0)
            continue;
        registration.Wanted = GrabsOf(registration);
        if (HeldHere(registration))
            continue;
        places.push_back(
            FRegistrations.emplace(std::pair(window, request.Id), std::move(registration)));
        Take(places.back()->second);
        placeRequests.push_back(i);
    }

    std::vector<TRegistration*> grabbing;
    for (const TPlace& place : places)
        grabbing.push_back(&place->second);
    const std::vector<bool> granted = Grab(grabbing, std::move(spare));
    for (std::size_t k = 0; k < places.size(); ++k) {
        results[placeRequests[k]] = granted[k];
        if (!granted[k]) {
            Release(places[k]->second);
            FRegistrations.erase(places[k]);
        }
    }
    return results;
}

bool TX11HotKeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->event != FRoot)
            return false;
        if (type == XCB_KEY_PRESS)
            return KeyPressed(key->detail, key->state, key->time);
        return KeyReleased(key->detail, key->time);
    }
    if (type == XCB_MAPPING_NOTIFY) {
        const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        if (mapping->request != XCB_MAPPING_POINTER)
            ScheduleRegrab();
    } else if (FXkbFirstEvent != 0 && type == FXkbFirstEvent) {
        // The XKB event kind is the second byte of every XKB event.
        const auto* xkb = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        if (xkb->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb->xkbType == XCB_XKB_MAP_NOTIFY)
            ScheduleRegrab();
    }
    return false;
}

bool TX11HotKeyService::KeyPressed(std::uint8_t keycode, std::uint16_t state, std::uint32_t time) {
    // The lock bits count too: a keypad key is another hot key with NumLock on than off.
    const auto found =
        FTakenGrabs.find(GrabKey({keycode, static_cast<std::uint16_t>(state & 0xFF)}));
    if (found == FTakenGrabs.end())
        return false;
    // The server repeats a held key as a release and a press of the same time. Detectable
    // auto-repeat would drop the releases, but it is a setting of the whole connection, and Qt
    // then no longer tells its widgets which presses are repeats.
    const bool repeat = FHeld.contains(keycode) ||
                        (FReleaseTime.contains(keycode) && FReleaseTime[keycode] == time);
    FHeld.insert(keycode);
    if (repeat)
        return true;
    const TRegistration& registration = *found->second;
    const auto lParam =
        static_cast<std::int32_t>(registration.Flags | (unsigned(registration.VirtualKey) << 16));
    FWindows.PostMessage(registration.Window, WM_HOTKEY,
                         static_cast<std::uint32_t>(registration.Id), lParam);
    return true;
}

bool TX11HotKeyService::KeyReleased(std::uint8_t keycode, std::uint32_t time) {
    FReleaseTime[keycode] = time;
    return FHeld.erase(keycode) != 0;
}

void TX11HotKeyService::ScheduleRegrab() {
    // A layout switch brings several notices; one regrab after them is enough.
    if (FRegrabPending)
        return;
    FRegrabPending = true;
    QTimer::singleShot(0, &FContext, [this] { Regrab(); });
}

void TX11HotKeyService::Regrab() {
    FRegrabPending = false;
    const std::vector<std::uint16_t> oldLocks = FLockVariants;
    ReadKeyboardMap();
    // The server also announces a switch of the core keyboard between devices with the same
    // map (the first XTest key does that): nothing to grab anew then, and no press may slip
    // through a needless ungrab.
    const bool unchanged =
        FLockVariants == oldLocks &&
        std::all_of(FRegistrations.begin(), FRegistrations.end(), [&](const auto& item) {
            const TRegistration& r = item.second;
            return r.VirtualKey == 0 || GrabsOf(r) == r.Wanted;
        });
    if (unchanged)
        return;
    // Keycodes may stand for other keys now.
    FHeld.clear();
    FReleaseTime.clear();
    FTakenGrabs.clear();
    FTakenKeysyms.clear();
    // What is still wanted stays held.
    std::unordered_set<std::uint32_t> spare;
    std::vector<TRegistration*> grabbing;
    for (auto& [key, registration] : FRegistrations) {
        for (const TGrab& grab : registration.Grabs)
            spare.insert(GrabKey(grab));
        registration.Grabs.clear();
        if (registration.VirtualKey == 0)
            continue;
        registration.Wanted = GrabsOf(registration);
        Take(registration);
        grabbing.push_back(&registration);
    }
    const std::vector<bool> granted = Grab(grabbing, std::move(spare));
    for (std::size_t i = 0; i < grabbing.size(); ++i)
        if (!granted[i])
            qCWarning(lcHotKeys,
                      "After a keyboard map change, another program holds a hot key "
                      "(virtual key %d); it no longer fires",
                      grabbing[i]->VirtualKey);
}
