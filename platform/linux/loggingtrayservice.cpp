// SPDX-License-Identifier: GPL-3.0-or-later
#include "loggingtrayservice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Passes each tray call on to another service and writes a line about it to a file, stamped with
// the milliseconds since construction. The helpers turn messages, flags, tips and picture bytes
// into text, with unknown messages and flags shown as numbers. PictureName looks up names when an
// icon is logged, so NamePicture has to come before the call it should affect. The inner service
// is held by reference and must outlive this object.
std::string MessageName(std::uint32_t message) {
    switch (message) {
    case NIM_ADD:
        return "NIM_ADD";
    case NIM_MODIFY:
        return "NIM_MODIFY";
    case NIM_DELETE:
        return "NIM_DELETE";
    default:
        return "message=" + std::to_string(message);
    }
}

// NIF_ICON and NIF_TIP with an unknown bit 0x10 give "NIF_ICON|NIF_TIP|0x10"; no flags at all give
// "0".
std::string FlagNames(std::uint32_t flags) {
    std::string names;
    for (const auto& [flag, name] :
         {std::pair{NIF_MESSAGE, "NIF_MESSAGE"}, std::pair{NIF_ICON, "NIF_ICON"},
          std::pair{NIF_TIP, "NIF_TIP"}})
        if (flags & flag)
            names += names.empty() ? name : std::string("|") + name;
    if (const std::uint32_t rest = flags & ~(NIF_MESSAGE | NIF_ICON | NIF_TIP); rest != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%s0x%x", names.empty() ? "" : "|", rest);
        names += hex;
    }
    return names.empty() ? "0" : names;
}

// One line per call, whatever the tip holds.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // As a signed char, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character. Unsigned, it is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Room for four characters and the terminator: a line feed becomes \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// The 32-bit FNV-1a hash; the multiplication wraps by design. Different pictures can share a hash,
// so it serves as a label, not as proof of equality.
std::uint32_t Fnv1a(const std::string& bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::unique_ptr<TLoggingTrayService>
TLoggingTrayService::Open(const std::string& fileName, TTrayService& inner, std::string& error) {
    // The "e" closes the file on exec, so child programs do not inherit it.
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(fileName.c_str(), "ae"));
    if (!file) {
        error = fileName + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TLoggingTrayService>(new TLoggingTrayService(std::move(file), inner));
}

TLoggingTrayService::TLoggingTrayService(std::unique_ptr<std::FILE, TFileCloser> file,
                                         TTrayService& inner)
    : FFile(std::move(file)), FInner(inner), FStart(std::chrono::steady_clock::now()) {}

// The steady clock keeps differences between lines right when the system time is changed.
double TLoggingTrayService::Now() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart)
        .count();
}

void TLoggingTrayService::Write(double milliseconds, const std::string& line) {
    // Flushed at once: the log is read while the program runs, and must survive a crash.
    std::fprintf(FFile.get(), "%.3f %s\n", milliseconds, line.c_str());
    std::fflush(FFile.get());
}

bool TLoggingTrayService::NotifyIcon(std::uint32_t message, const TNotifyIconData& data) {
    // Taken before forwarding, so the stamp marks the start of the call, though the line has to
    // wait for the result. A crash inside the inner service leaves no line for that call.
    const double at = Now();
    const bool done = FInner.NotifyIcon(message, data);
    std::string line = MessageName(message) + " window=" + std::to_string(data.Window) +
                       " id=" + std::to_string(data.Id) + " flags=" + FlagNames(data.Flags);
    if (data.Flags & NIF_ICON)
        line += " icon=" + PictureName(data.Icon);
    if (data.Flags & NIF_TIP)
        line += " tip=" + Quoted(data.Tip);
    line += done ? " -> ok" : " -> refused";
    Write(at, line);
    return done;
}

void TLoggingTrayService::SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) {
    // Written before forwarding, so the line is there even if the inner call never returns.
    Write(Now(), "SetMenu window=" + std::to_string(window) + " id=" + std::to_string(id) +
                     (menu ? " menu" : " none"));
    FInner.SetMenu(window, id, menu);
}

void TLoggingTrayService::PopupMenu(QMenu& menu) {
    // Written before the call: it returns only once the menu has closed.
    Write(Now(), "PopupMenu");
    FInner.PopupMenu(menu);
}

void TLoggingTrayService::NamePicture(std::string name, std::string bytes) {
    // PictureName answers "none" for empty bytes before it searches, so such an entry could never
    // be found.
    if (bytes.empty())
        return;
    FNames.emplace_back(std::move(name), std::move(bytes));
}

std::string TLoggingTrayService::PictureName(const std::string& bytes) const {
    if (bytes.empty())
        return "none";
    // Compares the whole contents, not hashes, and searches from the front, which is why the first
    // name given wins.
    const auto named = std::find_if(FNames.begin(), FNames.end(),
                                    [&bytes](const auto& entry) { return entry.second == bytes; });
    if (named != FNames.end())
        return named->first;
    // Enough for eight hex digits, the slash, a 20-digit size and the terminator.
    char unnamed[32];
    std::snprintf(unnamed, sizeof unnamed, "%08x/%zu", Fnv1a(bytes), bytes.size());
    return unnamed;
}
