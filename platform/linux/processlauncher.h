#pragma once

#include "programlauncher.h"

// Detached processes (QProcess::startDetached); documents and addresses go to xdg-open.
class TProcessLauncher : public TProgramLauncher {
public:
    TLaunchResult StartProgram(const std::vector<std::string>& words) override;
    TLaunchResult OpenDocument(const std::string& target) override;
    bool IsProgramFile(const std::string& path) const override;
};
