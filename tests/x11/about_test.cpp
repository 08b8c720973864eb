// SPDX-License-Identifier: GPL-3.0-or-later
// The about box's links pressed with the real mouse (xdotool) on a real X server: xdg-open
// hands each address to the handler this test installs. Runs under with-xserver.
#include "frmabout.h"
#include "lbllink.h"
#include "processlauncher.h"
#include "testtools.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Checks that a press on a link of the about box reaches the desktop's handler with the right
// address. SetUp installs a recorder script for each scheme, names it in mimeapps.list and shows
// the form. A test then calls PressOn, which moves the real pointer and holds the button down, and
// Recorded, which waits for the file the script leaves. The handlers must be in place before the
// press, and TearDown releases the button.
bool WriteText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

class X11AboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Scratch.isValid());
        InstallHandler("quorvane-test-browser", "x-scheme-handler/http");
        InstallHandler("quorvane-test-mail", "x-scheme-handler/mailto");
        ASSERT_TRUE(WriteText(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list",
                              "[Default Applications]\n"
                              "x-scheme-handler/http=quorvane-test-browser.desktop\n"
                              "x-scheme-handler/mailto=quorvane-test-mail.desktop\n"));
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    // The button state belongs to the X server and outlasts the form, so a button left down would
    // spoil the next test's press.
    void TearDown() override { Xdotool({"mouseup", "1"}); }

    // A desktop entry for the scheme whose program records the address it was given.
    void InstallHandler(const QString& name, const QString& mimeType) {
        const QString recorder = Scratch.filePath(name);
        // The script writes to a .part file and renames it, so the .args file that Recorded waits
        // for is complete as soon as it exists.
        ASSERT_TRUE(WriteText(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && "
                                        "mv \"$0.part\" \"$0.args\"\n"));
        QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(WriteText(
            qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + name + ".desktop",
            "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                "\nExec=" + recorder.toUtf8() + " %u\nMimeType=" + mimeType.toUtf8() + ";\n"));
    }

    QString Recorded(const QString& name) {
        const QString file = Scratch.filePath(name + ".args");
        // The marker text makes the comparison fail with a readable reason when no handler ran.
        if (!WaitFor([&] { return QFile::exists(file); }))
            return "<never started>";
        QFile record(file);
        record.open(QIODevice::ReadOnly);
        return QString::fromUtf8(record.readAll()).trimmed();
    }

    // Moves the pointer onto the label and presses the left button without releasing it.
    void PressOn(const char* name) {
        auto* label = Form.findChild<TlblLink*>(name);
        ASSERT_TRUE(label);
        // xdotool works in screen coordinates, so the label's centre is mapped from its own.
        const QPoint where = label->mapToGlobal(label->rect().center());
        ASSERT_TRUE(Xdotool(
            {"mousemove", "--sync", QString::number(where.x()), QString::number(where.y())}));
        // The pointer has moved by now, but Qt must still process the enter event before the label
        // counts as under the mouse.
        ASSERT_TRUE(WaitFor([&] { return label->underMouse(); }));
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    }

    QTemporaryDir Scratch;
    TProcessLauncher Launcher;
    // Declared after Launcher, which it is constructed from.
    TfrmAbout Form{Launcher};
};

TEST_F(X11AboutTest, PressingTheWebLinkOpensItsAddress) {
    PressOn("lblLink1");
    // The button is still down here, so the press alone has to open the link, without a release.
    EXPECT_EQ(Recorded("quorvane-test-browser"), "http://quorvane.test");
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(X11AboutTest, PressingTheMailLinkOpensAMailtoAddress) {
    PressOn("lblLink2");
    EXPECT_EQ(Recorded("quorvane-test-mail"), "mailto:hi@quorvane.test");
}

} // namespace

int main(int argc, char** argv) {
    // SetUp overwrites mimeapps.list and adds desktop entries, so a foreign data folder ends the
    // run before anything is written.
    if (!qEnvironmentVariable("XDG_DATA_HOME").contains("/quorvane-x11.")) {
        std::cerr << "run this under tests/x11/with-xserver\n";
        return 2;
    }
    // xdg-open then takes the handlers of mimeapps.list, not a desktop's own opener.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
        qunsetenv(name);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
