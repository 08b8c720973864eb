// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "trayservice.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A debugging aid: forwards every call to another tray service and appends one line per call to
// a file, so that what the icon did, and when, can be read from outside the running program.
//   <ms since start> NIM_MODIFY window=3 id=0 flags=NIF_ICON icon=frame1 -> ok
// Pictures are named by their bytes: a name given with NamePicture, else a hash and a size.
class TLoggingTrayService : public TTrayService {
public:
    // None, with the reason in error, when the file cannot be opened for appending.
    static std::unique_ptr<TLoggingTrayService> Open(const std::string& fileName,
                                                     TTrayService& inner, std::string& error);

    bool NotifyIcon(std::uint32_t message, const TNotifyIconData& data) override;
    void SetMenu(TWindowHandle window, std::uint32_t id, QMenu* menu) override;
    void PopupMenu(QMenu& menu) override;

    // Later pictures with exactly these bytes are logged by name; the first name given wins.
    void NamePicture(std::string name, std::string bytes);
    // The name a picture is logged by: "none" for no bytes.
    std::string PictureName(const std::string& bytes) const;

private:
    struct TFileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    TLoggingTrayService(std::unique_ptr<std::FILE, TFileCloser> file, TTrayService& inner);
    void Write(double milliseconds, const std::string& line);
    double Now() const;

    std::unique_ptr<std::FILE, TFileCloser> FFile;
    TTrayService& FInner;
    const std::chrono::steady_clock::time_point FStart;
    std::vector<std::pair<std::string, std::string>> FNames; // (name, bytes)
};
