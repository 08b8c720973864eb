// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyplayback.h"

#include "keytable.h"
#include "logcategory.h"

#include <QCoreApplication>
#include <QString>

#include <stdexcept>
#include <utility>

// Turns a keystroke string into a list of key events and plays them through a journal playback
// hook. PlayKeyString parses the string into Events and BeginPlayback sets the hook; Playback then
// hands out the current event on HC_GETNEXT and moves on at HC_SKIP, until the skip after the last
// event calls StopPlayback. The state is shared by the whole module without a lock, so one string
// plays at a time. SetPlaybackServices must supply a keyboard and a player before keys can be
// played.
QUORVANE_LOGGING_CATEGORY(lcPlayback, "quorvane.playback")

// The token names of the key table in its order. Built by the compiler, which also refuses a
// table with another number of tokens than the declaration gives.
constexpr std::array<TKeyDef, 40> TokenKeys = [] {
    std::array<TKeyDef, 40> tokens{};
    std::size_t count = 0;
    for (const TKey& key : Keys)
        ForEachToken(key, [&](std::string_view name) {
            // at() throws when there are too many tokens, and a throw during constant evaluation
            // stops the build; the check below catches too few.
            tokens.at(count++) = {name, key.VirtualKey};
        });
    if (count != tokens.size())
        throw std::logic_error("the key table has too few tokens");
    return tokens;
}();

void TMessageList::Add(std::unique_ptr<TEventMsg> record) {
    FItems.push_back(std::move(record));
}

const TEventMsg& TMessageList::Get(std::size_t index) const {
    if (index >= FItems.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *FItems[index];
}

namespace {

constexpr std::size_t MaxTokenLength = 12;
// Inside braces such a character stands for itself: {+} types a plus sign, where a bare + marks
// Shift for the next key.
constexpr std::u32string_view OneCharacterTokens = U"{}~%^+";

TPlaybackServices Services;
TPlaybackReports Reports;

// The module state.
bool Playing = false;
bool PendingShift = false;
bool PendingCtrl = false;
bool PendingAlt = false;
std::unique_ptr<TMessageList> Events;
std::size_t EventIndex = 0;
// A copy of the event at EventIndex, so repeated HC_GETNEXT calls get the same event until HC_SKIP
// moves on.
TEventMsg CurrentEvent{};
THookHandle Hook = 0;

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself (Latin-1),
// so text in a single-byte code page still types something sensible.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x7F >> 3 = 0x0F: the
        // code starts as 2, becomes 0x82 and ends as 0x20AC, the euro sign.
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & (0x7F >> length);
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // The lowest code point that needs each length, indexed by length. C1 81 would decode to
        // 0x41, below 0x80, so it is refused as overlong.
        constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= Smallest[length] && code <= 0x10FFFF &&
                (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            result.push_back(code);
            i += length;
        } else {
            // Just one byte is used up, so a valid sequence starting at the next byte is still
            // found.
            result.push_back(lead);
            ++i;
        }
    }
    return result;
}

std::string Utf8(const std::u32string& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// Keys could not be sent: the user is told, on stderr and where possible on the desktop.
void ReportNotSent(const std::string& why) {
    qCWarning(lcPlayback, "Keystrokes not played: %s", why.c_str());
    if (Reports.Notifications)
        Reports.Notifications->Notify(
            QCoreApplication::translate("KeyPlayback", "Keystrokes not typed").toStdString(), why);
}

void CancelJournal(const std::string& reason) {
    // The state is cleared before the reports go out, so OnCancelled already finds the module
    // idle. Unlike StopPlayback, this does not unhook.
    Events.reset();
    Playing = false;
    Hook = 0;
    ReportNotSent(reason);
    if (Reports.OnCancelled)
        Reports.OnCancelled(reason);
}

void AddKeyEvent(std::int32_t vk, bool down, char32_t packetCharacter = 0) {
    // As on Windows, the Alt key itself and a letter pressed with Alt but without Ctrl go out as
    // WM_SYSKEY messages.
    const bool system = (PendingAlt && !PendingCtrl && vk >= 'A' && vk <= 'Z') || vk == VK_MENU;
    auto record = std::make_unique<TEventMsg>();
    record->message =
        system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    record->paramL = static_cast<std::uint32_t>(vk);
    record->paramH = vk == VK_PACKET
                         ? static_cast<std::uint32_t>(packetCharacter)
                         : Services.Keyboard->MapVirtualKey(static_cast<std::uint32_t>(vk));
    record->time = Services.GetTickCount();
    record->hwnd = 0;
    Events->Add(std::move(record));
}

void PressVirtualKey(std::int32_t vk, char32_t packetCharacter = 0) {
    // Modifiers go down before the key and up after it in reverse order: "^a" gives Ctrl down, A
    // down, A up, Ctrl up.
    if (PendingAlt)
        AddKeyEvent(VK_MENU, true);
    if (PendingCtrl)
        AddKeyEvent(VK_CONTROL, true);
    if (PendingShift && !PendingCtrl)
        AddKeyEvent(VK_SHIFT, true);
    AddKeyEvent(vk, true, packetCharacter);
    AddKeyEvent(vk, false, packetCharacter);
    // Must come before PendingCtrl is cleared, so that the condition equals the one for pressing
    // Shift and no release goes out without its press.
    if (PendingShift && !PendingCtrl) {
        AddKeyEvent(VK_SHIFT, false);
        PendingShift = false;
    }
    if (PendingCtrl) {
        AddKeyEvent(VK_CONTROL, false);
        PendingCtrl = false;
    }
    if (PendingAlt) {
        AddKeyEvent(VK_MENU, false);
        PendingAlt = false;
    }
}

void TypeCharacter(char32_t c) {
    const std::int16_t code = Services.Keyboard->VkKeyScan(c);
    // No key of the layout types it: send the character itself.
    if (code == -1) {
        PressVirtualKey(VK_PACKET, c);
        return;
    }
    // The high byte holds the modifiers and the low byte the key: 0x0141 means Shift with key
    // 0x41. They are added to the marks already pending, so a preceding ^ still counts.
    const auto shifts = static_cast<std::uint16_t>(code) >> 8;
    PendingShift = PendingShift || (shifts & 1) != 0;
    PendingCtrl = PendingCtrl || (shifts & 2) != 0;
    PendingAlt = PendingAlt || (shifts & 4) != 0;
    PressVirtualKey(code & 0xFF);
}

bool LookupTokenKey(const std::u32string& token, std::int32_t& virtualKey) {
    std::string upper;
    for (const char32_t c : token) {
        // A character outside ASCII matches no name.
        if (c > 0x7F)
            return false;
        // Folds ASCII letters without regard to the locale; names in the key table therefore match
        // only if they are in upper case.
        upper.push_back(c >= U'a' && c <= U'z' ? static_cast<char>(c - U'a' + U'A')
                                               : static_cast<char>(c));
    }
    for (const auto& row : TokenKeys)
        if (row.Name == upper) {
            virtualKey = row.VirtualKey;
            return true;
        }
    return false;
}

void ParseKeyString(const std::string& keys) {
    if (keys.size() > MaxKeyStringBytes)
        throw EInvalidToken("keystroke string of " + std::to_string(keys.size()) +
                            " bytes, longer than the " + std::to_string(MaxKeyStringBytes) +
                            " allowed");
    const std::u32string s = DecodeUtf8(keys);
    // Needs a non-empty string, or the subtraction would wrap round; PlayKeyString turns empty
    // ones away.
    const std::size_t last = s.size() - 1;
    std::size_t i = 0;
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c == U'^') {
            PendingCtrl = true;
        } else if (c == U'%') {
            PendingAlt = true;
        } else if (c == U'+') {
            PendingShift = true;
        } else if (c == U'~') {
            PressVirtualKey(VK_RETURN);
        } else if (c == U'{') {
            // The last character never joins a token: a closed token ends there with its "}".
            std::u32string token;
            std::size_t j = i + 1;
            while (j < last && s[j] != U'}') {
                token.push_back(s[j]);
                ++j;
                // A name may have twelve characters if the brace follows at once. The limit ends
                // the scan early when a long text follows a stray "{".
                if (token.size() == MaxTokenLength && s[j] != U'}')
                    throw EInvalidToken("no closing brace after " + Utf8(s.substr(i, j - i)));
            }
            std::int32_t vk = 0;
            if (token.size() == 1 && OneCharacterTokens.find(token[0]) != std::u32string::npos)
                TypeCharacter(token[0]);
            else if (LookupTokenKey(token, vk))
                PressVirtualKey(vk);
            else
                throw EInvalidToken("unknown key name " + Utf8(s.substr(i, j - i + 1)));
            i = j;
        } else {
            TypeCharacter(c);
        }
        ++i;
    }
}

void BeginPlayback(const std::string& keys) {
    // Only modifier marks give no event at all.
    if (Events->Count() == 0)
        throw ESendKeyError("'" + keys + "' with no key after it");
    // Loaded before the hook is set, so a request that comes at once finds the first event.
    CurrentEvent = Events->Get(0);
    EventIndex = 0;
    Hook = Services.Player->SetWindowsHookEx(WH_JOURNALPLAYBACK, Playback);
    if (Hook == 0)
        throw ESetHookError("Could not set hook");
    Playing = true;
}

} // namespace

void SetPlaybackServices(const TPlaybackServices& services, TPlaybackReports reports) {
    // Comes first because a running hook belongs to the old player and must be removed through it.
    StopPlayback();
    Services = services;
    Reports = std::move(reports);
    if (Services.Player)
        Services.Player->OnCancelJournal = CancelJournal;
}

std::uint8_t PlayKeyString(const std::string& keys) {
    // Marks left by an earlier string, such as one that ended in "^", would otherwise change the
    // first key of this one.
    PendingShift = PendingCtrl = PendingAlt = false;
    // Keys that arrive during playback are dropped, not queued, and still count as started.
    if (Playing || keys.empty())
        return PlayStarted;
    std::uint8_t result = PlayFailed;
    try {
        if (!Services.Keyboard || !Services.Player)
            throw ESetHookError("no keyboard to type on");
        Events = std::make_unique<TMessageList>();
        ParseKeyString(keys);
        BeginPlayback(keys);
        return PlayStarted;
    } catch (const ESetHookError& e) {
        result = PlayHookNotSet;
        ReportNotSent(e.what());
    } catch (const EInvalidToken& e) {
        result = PlayInvalidToken;
        qCWarning(lcPlayback, "Keystrokes not played: %s", e.what());
    } catch (const std::exception& e) {
        qCWarning(lcPlayback, "Keystrokes not played: %s", e.what());
    }
    // Removes events queued before the failure, so no part of a refused string is played.
    Events.reset();
    return result;
}

std::int32_t Playback(std::int32_t code, std::uint32_t wParam, TEventMsg* lParam) {
    if (code == HC_GETNEXT) {
        *lParam = CurrentEvent;
        // The hook's result is the time to wait before the event; zero means it is due now.
        return 0;
    }
    if (code == HC_SKIP) {
        // Once playback has ended Events is null, so a late skip must stop here.
        if (!Playing)
            return 0;
        ++EventIndex;
        if (EventIndex < Events->Count())
            CurrentEvent = Events->Get(EventIndex);
        else
            StopPlayback();
        return 0;
    }
    return Services.Player->CallNextHookEx(Hook, code, wParam, lParam);
}

void StopPlayback() {
    // The player is touched only while a hook is set, so the call is harmless when idle, even
    // before a player exists.
    if (Playing)
        Services.Player->UnhookWindowsHookEx(Hook);
    Events.reset();
    Playing = false;
}
