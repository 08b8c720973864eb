// SPDX-License-Identifier: GPL-3.0-or-later
// Typing on KDE's own headless desktop: the tray program's --play-keys through the real portal
// frontend and KDE's portal into a focused Qt window, read back from what the window holds.
// Runs under with-kde-stack.
#include "testtools.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class KdeTyping : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Binary =
            ProgramCopy(QUORVANE_BINARY, Dir.path(),
                        "Greeting\tExecute Program\tQuorvane says hi!{BS}?~\tCtrl+Alt+J\tYes\n");
        ASSERT_FALSE(Binary.isEmpty());
        Window.start(TEXT_WINDOW, {});
        ASSERT_TRUE(Window.waitForStarted());
        ASSERT_TRUE(WaitFor([this] { return Said("focused"); }, 20000))
            << "the text window got no keyboard focus";
        Program = std::make_unique<QProcess>();
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor([] { return InstanceAnswers(); }, 20000))
            << Program->readAllStandardError().toStdString();
    }
    void TearDown() override {
        EXPECT_TRUE(EndProgram(Program.get()));
        Window.terminate();
        Window.waitForFinished();
    }

    // Whether the window has printed the line, reading what it printed since the last look.
    bool Said(const QByteArray& line) {
        Output += Window.readAllStandardOutput();
        return Output.split('\n').contains(line);
    }

    QTemporaryDir Dir;
    QString Binary;
    QProcess Window;
    QByteArray Output;
    std::unique_ptr<QProcess> Program;
};

TEST_F(KdeTyping, PlayKeysTypesIntoTheFocusedWindow) {
    ASSERT_EQ(RunTool(Binary, {"--play-keys", "0"}).Status, 0);
    EXPECT_TRUE(WaitFor([this] { return Said("enter"); }, 20000))
        << Output.toStdString() << Program->readAllStandardError().toStdString();
    EXPECT_TRUE(Said("text Quorvane says hi?")) << Output.toStdString();
    EXPECT_EQ(Program->state(), QProcess::Running);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
