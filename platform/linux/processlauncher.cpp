#include "processlauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

TLaunchResult TProcessLauncher::StartProgram(const std::vector<std::string>& words) {
    if (words.empty())
        return {false, "the command line names no program"};
    QStringList arguments;
    for (auto word = words.begin() + 1; word != words.end(); ++word)
        arguments << QString::fromStdString(*word);
    QProcess process;
    process.setProgram(QString::fromStdString(words.front()));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return {false, process.errorString().toStdString()};
    return {};
}

TLaunchResult TProcessLauncher::OpenDocument(const std::string& target) {
    return StartProgram({"xdg-open", target});
}

bool TProcessLauncher::IsProgramFile(const std::string& path) const {
    const QFileInfo file(QString::fromStdString(path));
    return file.isFile() && file.isExecutable();
}
