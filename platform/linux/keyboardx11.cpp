// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboardx11.h"

#include "logcategory.h"
#include "virtualkeys.h"
#include "xcbreply.h"

// xcb's XKB header names a field 'explicit', a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

// Answers which key and Shift state type a character, and which keys are down, from a client-side
// copy of the X server's XKB keymap and state. Open connects, subscribes to XKB events and loads
// the first keymap. After that ProcessEvents, run by the socket notifier or by Refresh, marks the
// keymap stale or updates the state. The public queries call Refresh first, which reloads a stale
// keymap and rebuilds the two lookup tables when the keymap, locks or group have changed.
// FBaseKeys leads from base symbols to keycodes, FTyping from characters to a keycode and Shift;
// VkKeyScan needs both to agree.
QUORVANE_LOGGING_CATEGORY(lcKeyboard, "quorvane.keyboard")

namespace {

// Added to the virtual key in the low byte of VkKeyScan's result: Shift with key 0x41 gives 0x141.
// The failure value -1 has this bit set too, so it must be tested for first.
constexpr std::int16_t ShiftBit = 0x100;

} // namespace

std::unique_ptr<TKeyboardX11> TKeyboardX11::Open(std::string& error) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the failed connection still has to be freed.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = "cannot open the X display";
        return nullptr;
    }
    // The server assigns the XKB event number at run time; ProcessEvents recognises XKB events by
    // it.
    std::uint8_t xkbEvent = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent, nullptr)) {
        xcb_disconnect(connection);
        error = "the X server has no XKB extension";
        return nullptr;
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) {
        xcb_disconnect(connection);
        error = "the X server reports no core keyboard";
        return nullptr;
    }

    // Follow keymap replacements and changes, and the locked modifiers and group.
    constexpr std::uint16_t Events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t MapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // Pressed and latched modifiers are left out, so holding Shift alone sends no event. The
    // lookups read just the locked modifiers and the effective group, which these parts cover.
    constexpr std::uint16_t StateParts =
        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    // The affect fields name the bits to change and the details fields give their new values, so
    // equal masks switch these bits on. Map events take theirs from the two MapParts arguments
    // instead.
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = StateParts;
    details.stateDetails = StateParts;
    const auto cookie =
        xcb_xkb_select_events_aux_checked(connection, static_cast<xcb_xkb_device_spec_t>(device),
                                          Events, 0, 0, MapParts, MapParts, &details);
    // Waits for the server's answer; null means success. Selecting events before the keymap is
    // loaded matters: a change made in between still raises an event and marks the keymap stale.
    if (const TXcbReply<xcb_generic_error_t> failure{xcb_request_check(connection, cookie)}) {
        xcb_disconnect(connection);
        error =
            "the X server refused XKB events (error " + std::to_string(failure->error_code) + ")";
        return nullptr;
    }

    // From here the object owns the connection, so its destructor closes it when LoadKeymap fails.
    std::unique_ptr<TKeyboardX11> keyboard(new TKeyboardX11(connection, device, xkbEvent));
    if (!keyboard->LoadKeymap()) {
        error = "cannot read the keymap of the X server";
        return nullptr;
    }
    return keyboard;
}

TKeyboardX11::TKeyboardX11(xcb_connection_t* connection, std::int32_t device, std::uint8_t xkbEvent)
    : FConnection(connection), FDevice(device), FXkbEvent(xkbEvent),
      FContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    FNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                  QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { ProcessEvents(true); });
}

// The notifier goes first because it watches the descriptor that xcb_disconnect closes. Pointers
// handed out by Connection() are invalid afterwards.
TKeyboardX11::~TKeyboardX11() {
    FNotifier.reset();
    xcb_disconnect(FConnection);
}

// Drains the events, reading the socket if readConnection is set, else taking those queued by
// earlier reads, for example while waiting for a reply. Events other than XKB's are dropped, so
// code that shares the connection cannot count on receiving its own.
void TKeyboardX11::ProcessEvents(bool readConnection) {
    // A closed connection stays readable for ever.
    if (xcb_connection_has_error(FConnection)) {
        FNotifier->setEnabled(false);
        return;
    }
    while (const TXcbReply<xcb_generic_event_t> event{
        readConnection ? xcb_poll_for_event(FConnection)
                       : xcb_poll_for_queued_event(FConnection)}) {
        if (event->response_type != FXkbEvent)
            continue;
        // Every XKB event carries its own type in the second byte.
        switch (event->pad0) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            // One change can raise several events; marking it here lets the next Refresh reload
            // once for all of them.
            FKeymapStale = true;
            break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event.get());
            // Null until the first LoadKeymap succeeds. The event carries the complete modifiers
            // and groups, so they replace the old ones.
            if (FState != nullptr)
                xkb_state_update_mask(
                    FState.get(), state->baseMods, state->latchedMods, state->lockedMods,
                    static_cast<xkb_layout_index_t>(state->baseGroup),
                    static_cast<xkb_layout_index_t>(state->latchedGroup), state->lockedGroup);
            break;
        }
        default:
            break;
        }
    }
}

// Builds the keymap and a state to match it, and replaces the members once both exist. On failure
// the old pair stays in use and the stale flag stays set, so the next Refresh tries again.
bool TKeyboardX11::LoadKeymap() {
    TXkbKeymap keymap{xkb_x11_keymap_new_from_device(FContext.get(), FConnection, FDevice,
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS)};
    TXkbState state{keymap ? xkb_x11_state_new_from_device(keymap.get(), FConnection, FDevice)
                           : nullptr};
    if (!state) {
        qCWarning(lcKeyboard, "Cannot read the keymap of the X server");
        return false;
    }
    FState = std::move(state);
    FKeymap = std::move(keymap);
    FKeymapStale = false;
    FLookupStale = true;
    return true;
}

void TKeyboardX11::Refresh() {
    // Only what has been read already: a read of the connection for every character made long
    // strings slow, and what is still unread comes in through the notifier before the next
    // request is handled.
    ProcessEvents(false);
    if (FKeymapStale)
        LoadKeymap(); // on failure the previous keymap stays in use
    const xkb_mod_mask_t locked = xkb_state_serialize_mods(FState.get(), XKB_STATE_MODS_LOCKED);
    const xkb_layout_index_t layout =
        xkb_state_serialize_layout(FState.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    // Caps Lock or a group switch changes what keys give without a new keymap, so the tables are
    // tied to these two values as well.
    if (FLookupStale || locked != FLookupLocked || layout != FLookupLayout)
        BuildLookup(locked, layout);
}

// The key's symbol in the given group with no modifier applied. A key with fewer groups falls back
// to its first: group 1 on a key with one group reads group 0.
xkb_keysym_t TKeyboardX11::BaseKeysym(xkb_keycode_t keycode, xkb_layout_index_t layout) const {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(FKeymap.get(), keycode);
    if (layouts == 0)
        return XKB_KEY_NoSymbol;
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(FKeymap.get(), keycode,
                                                       layout < layouts ? layout : 0, 0, &syms);
    return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

void TKeyboardX11::BuildLookup(xkb_mod_mask_t locked, xkb_layout_index_t layout) {
    FTyping.clear();
    FBaseKeys.clear();
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(FKeymap.get(), XKB_MOD_NAME_SHIFT);
    // Without a Shift modifier both passes below see the same symbols, and the unshifted choice,
    // entered first, stays.
    const xkb_mod_mask_t shiftMask = shiftIndex == XKB_MOD_INVALID ? 0 : 1u << shiftIndex;
    const xkb_keycode_t first = xkb_keymap_min_keycode(FKeymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(FKeymap.get());
    for (xkb_keycode_t keycode = first; keycode <= last; ++keycode)
        if (const xkb_keysym_t sym = BaseKeysym(keycode, layout); sym != XKB_KEY_NoSymbol)
            FBaseKeys.try_emplace(sym, keycode);
    // Whether playback can press the key through its virtual key.
    const auto reachable = [&](xkb_keycode_t keycode) {
        const int vk = VirtualKeyOfKeysym(BaseKeysym(keycode, layout));
        const auto key = FBaseKeys.find(KeysymOfVirtualKey(vk));
        return vk > 0 && vk <= 0xFF && key != FBaseKeys.end() && key->second == keycode;
    };
    // A scratch state, so trying out Shift does not disturb FState, which follows the server.
    const TXkbState probe{xkb_state_new(FKeymap.get())};
    // Keys a virtual key reaches first, else a character such as "(", which the keypad's keys
    // also give unshifted, would need a lent keycode; then unshifted keys before shifted ones,
    // so a character that two keys give comes from the plain one.
    for (const bool viaVirtualKey : {true, false})
        for (const bool shift : {false, true}) {
            // The effective group goes in as the locked group with the others zero, so it is not
            // counted twice. With Caps Lock among the locks, a letter key gives "A" in the
            // unshifted pass, and "A" is then typed without Shift.
            xkb_state_update_mask(probe.get(), shift ? shiftMask : 0, 0, locked, 0, 0, layout);
            for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
                const xkb_keysym_t sym = xkb_state_key_get_one_sym(probe.get(), keycode);
                if (sym != XKB_KEY_NoSymbol && reachable(keycode) == viaVirtualKey)
                    FTyping.try_emplace(sym, TKeyChoice{keycode, shift});
            }
        }
    FLookupLocked = locked;
    FLookupLayout = layout;
    FLookupStale = false;
}

// Returns -1 when no key gives the character with or without Shift, such as one found only behind
// AltGr.
std::int16_t TKeyboardX11::VkKeyScan(char32_t character) {
    Refresh();
    // A line break in the text means Enter, not the Linefeed key that no keyboard has.
    const xkb_keysym_t sym = character == U'\n'
                                 ? XKB_KEY_Return
                                 : xkb_utf32_to_keysym(static_cast<std::uint32_t>(character));
    const auto choice = FTyping.find(sym);
    if (sym == XKB_KEY_NoSymbol || choice == FTyping.end())
        return -1;
    const xkb_keycode_t keycode = choice->second.Keycode;
    const int vk = VirtualKeyOfKeysym(BaseKeysym(keycode, FLookupLayout));
    // The virtual key must lead back to the same key, or playback would press another one.
    if (vk <= 0 || vk > 0xFF || MapVirtualKey(static_cast<std::uint32_t>(vk)) != keycode - 8)
        return -1;
    return static_cast<std::int16_t>((choice->second.Shift ? ShiftBit : 0) | vk);
}

// Returns 0 when no key has the virtual key's symbol as its base symbol. Scan codes are X keycodes
// less 8, so keycode 38 gives 30.
std::uint32_t TKeyboardX11::MapVirtualKey(std::uint32_t virtualKey) {
    Refresh();
    const std::uint32_t sym = KeysymOfVirtualKey(static_cast<int>(virtualKey));
    const auto key = FBaseKeys.find(sym);
    return sym == 0 || key == FBaseKeys.end() ? 0 : key->second - 8;
}

// Asks the server and waits for the reply, because key presses do not reach FState. A failed query
// counts as no key down.
bool TKeyboardX11::AnyKeyDown(std::initializer_list<int> virtualKeys) {
    Refresh();
    const TXcbReply<xcb_query_keymap_reply_t> reply{
        xcb_query_keymap_reply(FConnection, xcb_query_keymap(FConnection), nullptr)};
    if (!reply) {
        qCWarning(lcKeyboard, "Cannot read which keys are held down");
        return false;
    }
    const xkb_keycode_t first = xkb_keymap_min_keycode(FKeymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(FKeymap.get());
    for (xkb_keycode_t keycode = first; keycode <= last && keycode < 256; ++keycode) {
        // The reply is a bitmap of 32 bytes, one bit per keycode: keycode 50 is bit 2 of byte 6.
        // The limit of 256 keeps the index inside it.
        if ((reply->keys[keycode / 8] & (1u << (keycode % 8))) == 0)
            continue;
        // Going by the base symbol, a held Shift does not change which virtual key a key counts
        // as.
        const int vk = VirtualKeyOfKeysym(BaseKeysym(keycode, FLookupLayout));
        for (const int wanted : virtualKeys)
            if (vk == wanted)
                return true;
    }
    return false;
}

bool TKeyboardX11::IsCapsLockOn() {
    Refresh();
    // The result is negative when the keymap has no such modifier, which must not read as on.
    return xkb_state_mod_name_is_active(FState.get(), XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
}

std::vector<std::uint8_t> TKeyboardX11::SpareKeycodes() {
    Refresh();
    std::vector<std::uint8_t> spare;
    const xkb_keycode_t first = xkb_keymap_min_keycode(FKeymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(FKeymap.get());
    // The limit of 256 also makes the cast lossless. A keycode that is given symbols drops out
    // once the changed keymap has been loaded.
    for (xkb_keycode_t keycode = first; keycode <= last && keycode < 256; ++keycode)
        if (xkb_keymap_num_layouts_for_key(FKeymap.get(), keycode) == 0)
            spare.push_back(static_cast<std::uint8_t>(keycode));
    return spare;
}
