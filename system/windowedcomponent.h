// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagewindows.h"

#include <QObject>

// A non-visual component with a hidden window of its own, made on first use.
class TWindowedComponent : public QObject {
public:
    explicit TWindowedComponent(TMessageWindows& windows, QObject* owner = nullptr);
    // Subclasses finish their clean-up first; the window goes last.
    ~TWindowedComponent() override;
    TWindowedComponent(const TWindowedComponent&) = delete;
    TWindowedComponent& operator=(const TWindowedComponent&) = delete;

    bool WindowExists() const { return FHandle != 0; }
    void EnsureWindow();
    TWindowHandle WindowHandle();

    // Hands the message to the handler for its number, or to DefaultMessageHandler.
    virtual void WindowProcedure(TMessage& message);

protected:
    // A subclass handles the numbers it knows and passes the rest on to its base; true when a
    // handler took the message.
    virtual bool HandleMessage(std::uint32_t number, TMessage& message);
    virtual void DefaultMessageHandler(TMessage& message);

    TMessageWindows& Windows() { return FWindows; }

private:
    TMessageWindows& FWindows;
    TWindowHandle FHandle = 0;
};
