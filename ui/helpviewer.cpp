// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpviewer.h"

#include "definitionfile.h"
#include "windowplacement.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Finds the HTML help file and shows it in browser windows that are kept by name and used again.
// HelpFilePath chooses the file; WinHelp opens the path it is handed and does no searching itself.
// It splits off an optional window name, gets that window from Window, and loads either the page
// or a text saying why the file cannot be opened.
const QString MainWindowName = QStringLiteral("main");
const QString InstalledHelp = QStringLiteral("quorvane/quorvane.html");

struct THelpRequest {
    QString File;
    QString WindowName;
};

// "FILE>NAME" names a secondary window; a ">" inside the folder part is part of the path.
THelpRequest SplitWindowName(const QString& helpFile) {
    const auto mark = helpFile.lastIndexOf('>');
    // "x.html>side" gives x.html in window "side". "/a>b/x.html" has a slash after the mark and
    // stays whole, and so does "x.html>", where no name follows; both use the main window.
    if (mark < 0 || helpFile.indexOf('/', mark) >= 0 || mark + 1 == helpFile.size())
        return {helpFile, MainWindowName};
    return {helpFile.left(mark), helpFile.mid(mark + 1)};
}

QString BesideProgram(const QString& path) {
    return QString::fromStdString(ChangeFileExt(path.toStdString(), ".html"));
}

QString Unreadable(const QString& file, const QString& reason) {
    return THelpViewer::tr("<h2>No help available</h2><p>The help file <b>%1</b> cannot be "
                           "opened: %2.</p><p>Reinstall Quorvane, or put quorvane.html beside "
                           "the program.</p>")
        .arg(file.toHtmlEscaped(), reason.toHtmlEscaped());
}

} // namespace

QString HelpFilePath(const QString& programBasePath, const QString& executablePath) {
    const QString beside = BesideProgram(programBasePath);
    const QString prefix = QFileInfo(executablePath).absolutePath() + "/../share/";
    const QStringList candidates = {
        beside,
        BesideProgram(executablePath),
        QDir::cleanPath(prefix + InstalledHelp),
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, InstalledHelp),
    };
    // The order of the list is the priority. locate gives an empty string when it finds nothing,
    // hence the first test.
    for (const auto& candidate : candidates)
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return candidate;
    // No candidate exists, so this path fails to open in WinHelp, whose message then names the
    // place beside the program.
    return beside;
}

THelpViewer::THelpViewer(QObject* parent) : QObject(parent) {}

THelpViewer::~THelpViewer() = default;

bool THelpViewer::WinHelp(const QString& helpFile, unsigned command, unsigned long data) {
    if (command != HELP_CONTENTS && command != HELP_CONTEXT)
        return false;
    const auto request = SplitWindowName(helpFile);
    QTextBrowser* viewer = Window(request.WindowName);
    QFile file(request.File);
    // Opened only to learn whether it can be read, and if not, why; setSource loads the page
    // itself.
    if (!file.open(QIODevice::ReadOnly)) {
        viewer->setSource(QUrl());
        viewer->setHtml(Unreadable(request.File, file.errorString()));
    } else {
        QUrl address = QUrl::fromLocalFile(QFileInfo(request.File).absoluteFilePath());
        if (command == HELP_CONTEXT)
            address.setFragment(QStringLiteral("context-%1").arg(data));
        viewer->setSource(address);
    }
    // A new window comes up in front by itself, over the window help was asked from; one
    // already open stays where the user put it, but may be behind others.
    if (viewer->isVisible()) {
        viewer->raise();
        viewer->activateWindow();
    } else {
        CentreOverOwner(*viewer, QApplication::activeWindow());
    }
    viewer->show();
    // Also true after an unreadable file, since the window then shows the reason; false is kept
    // for other commands.
    return true;
}

QTextBrowser* THelpViewer::Window(const QString& name) {
    // A new name gets an empty slot here, which is filled through the reference.
    auto& window = FWindows[name];
    if (!window) {
        window = std::make_unique<QTextBrowser>();
        window->setObjectName(name);
        window->setWindowTitle(THelpViewer::tr("Quorvane Help"));
        window->setOpenExternalLinks(true);
        window->resize(640, 560);
    }
    return window.get();
}
