// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindows.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>

// The part of message windows that every backend shares: the table of windows and their
// procedures, sending, and the registered message names. Backends add how posted messages wait.
class TMessageWindowRegistry : public TMessageWindows {
public:
    TWindowHandle CreateWindow(TWindowProcedure procedure) override {
        const TWindowHandle handle = ++FLastHandle;
        FWindows.emplace(handle, std::make_shared<TWindowProcedure>(std::move(procedure)));
        return handle;
    }

    void DestroyWindow(TWindowHandle window) override {
        if (!IsWindow(window))
            return;
        SendMessage(window, WM_DESTROY, 0, 0);
        FWindows.erase(window);
    }

    bool IsWindow(TWindowHandle window) const override { return FWindows.contains(window); }

    std::int32_t SendMessage(TWindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                             std::int32_t lParam) override {
        auto found = FWindows.find(window);
        if (found == FWindows.end())
            return 0;
        // Held here, so a procedure may destroy its own window while it runs.
        const std::shared_ptr<TWindowProcedure> procedure = found->second;
        TMessage message{msg, wParam, lParam, 0};
        if (*procedure)
            (*procedure)(message);
        OnDelivered(window, message);
        return message.Result;
    }

    std::uint32_t RegisterWindowMessage(std::string_view name) override {
        std::string key(name);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (auto found = FRegisteredMessages.find(key); found != FRegisteredMessages.end())
            return found->second;
        const std::uint32_t number =
            FirstRegisteredMessage + static_cast<std::uint32_t>(FRegisteredMessages.size());
        if (name.empty() || number > 0xFFFF)
            return 0;
        FRegisteredMessages.emplace(std::move(key), number);
        return number;
    }

protected:
    // A message has reached a procedure, with its result.
    virtual void OnDelivered(TWindowHandle, const TMessage&) {}

    void DestroyAllWindows() {
        while (!FWindows.empty())
            DestroyWindow(FWindows.begin()->first);
    }

private:
    std::map<TWindowHandle, std::shared_ptr<TWindowProcedure>> FWindows;
    std::map<std::string, std::uint32_t> FRegisteredMessages;
    TWindowHandle FLastHandle = 0;
};
