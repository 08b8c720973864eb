// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Bytes that are no icon file, or an empty picture asked to save itself.
class EInvalidIcon : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One icon picture, held as the bytes of a Windows icon (.ico) file exactly as they were loaded,
// so that saving gives them back unchanged.
class TIcon {
public:
    TIcon() = default;
    virtual ~TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    // Copies the picture; none gives an empty picture.
    virtual void Assign(const TIcon* source);

    // Takes all of bytes as one icon file. Throws EInvalidIcon, keeping the old picture, when the
    // header's type word is not 0 or 1 or the header or directory is cut short.
    void LoadFromBytes(std::string_view bytes);
    // Throws EInvalidIcon for an empty picture.
    std::string SaveToBytes() const;

    bool Empty() const { return FBytes.empty(); }
    const std::string& Bytes() const { return FBytes; }

    // Every image of the file, read by Qt's ICO reader. Needs a QGuiApplication.
    QIcon ToQIcon() const;

    // Raised whenever the picture changes.
    std::function<void()> OnChange;

private:
    void SetBytes(std::string bytes);

    std::string FBytes;
};
