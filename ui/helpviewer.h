// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QTextBrowser;

// The commands of WinHelp that the program uses.
inline constexpr unsigned HELP_CONTEXT = 0x0001;
inline constexpr unsigned HELP_CONTENTS = 0x0003;

// The help file: beside the program when it is there (a build folder or a portable copy), else
// in the installed data folder; when none exists, the name beside the program, so that the
// viewer names the file it missed.
QString HelpFilePath(const QString& programBasePath, const QString& executablePath);

// The in-program help viewer: one window for the contents and one per named secondary window.
class THelpViewer : public QObject {
    Q_OBJECT

public:
    explicit THelpViewer(QObject* parent = nullptr);
    ~THelpViewer() override;

    // helpFile may end in ">NAME" to show the topic in the secondary window NAME. HELP_CONTENTS
    // opens the file at its top, HELP_CONTEXT at the anchor "context-<data>". False for any
    // other command. A file that cannot be read is reported inside the viewer.
    bool WinHelp(const QString& helpFile, unsigned command, unsigned long data);

private:
    QTextBrowser* Window(const QString& name);

    std::map<QString, std::unique_ptr<QTextBrowser>> FWindows;
};
