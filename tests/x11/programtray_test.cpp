// SPDX-License-Identifier: GPL-3.0-or-later
// The program's tray icon on a real X server with trayer: the animation a hot key sets off, read
// from the tray log the program writes when QUORVANE_TRAY_LOG is set, and the icon's mouse
// handling driven with xdotool. Runs under with-xserver --wm --tray.
#include "testtools.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The program's mapped top-level windows: the editor, its menus while open.
QSet<QString> VisibleProgramWindows() {
    const auto ids = RunTool("xdotool", {"search", "--onlyvisible", "--classname", "^quorvane$"})
                         .Output.split('\n', Qt::SkipEmptyParts);
    return {ids.begin(), ids.end()};
}

struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0; // X, Y on the root window
    bool operator==(const TGeometry&) const = default;
};

// Where the window is on screen; nothing while it is not shown.
std::optional<TGeometry> WindowGeometry(const QString& window) {
    const QString info = RunTool("xwininfo", {"-id", window}).Output;
    if (!info.contains("IsViewable"))
        return std::nullopt;
    const auto number = [&info](const char* label) {
        const auto match = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
        return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y"),
               width = number("Width"), height = number("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return TGeometry{*x, *y, *width, *height};
}

bool MoveTo(const TGeometry& area, double across, double down) {
    return Xdotool({"mousemove", QString::number(area.X + static_cast<int>(area.Width * across)),
                    QString::number(area.Y + static_cast<int>(area.Height * down))});
}

// One line of the tray log.
struct TTrayCall {
    double Ms = 0;
    QString Message; // NIM_ADD, NIM_MODIFY, NIM_DELETE, SetMenu, PopupMenu
    QString Icon;    // set when the call carried a picture
    bool Refused = false;
};

std::vector<TTrayCall> ReadTrayLog(const QString& fileName) {
    std::vector<TTrayCall> calls;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    const QRegularExpression line(R"(^(\d+\.\d+) (\S+)(.*)$)");
    const QRegularExpression icon(R"( icon=(\S+))");
    for (const QByteArray& text : file.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch())
            continue;
        const QString rest = match.captured(3);
        const auto picture = icon.match(rest);
        calls.push_back({match.captured(1).toDouble(), match.captured(2),
                         picture.hasMatch() ? picture.captured(1) : QString(),
                         rest.endsWith("-> refused")});
    }
    return calls;
}

class X11ProgramTray : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        TrayLog = Dir.filePath("tray.log");
        Touched = Dir.filePath("touched");
        TouchedSecond = Dir.filePath("touched-second");
        Binary = ProgramCopy(QUORVANE_BINARY, Dir.path(),
                             "A touch\tExecute Program\ttouch " + Touched.toUtf8() +
                                 "\tCtrl+Alt+K\tYes\n"
                                 "Another touch\tExecute Program\ttouch " +
                                 TouchedSecond.toUtf8() + "\tCtrl+Alt+L\tYes\n");
        ASSERT_FALSE(Binary.isEmpty());
    }

    void TearDown() override {
        if (Program && Program->state() != QProcess::NotRunning) {
            Program->terminate();
            EXPECT_TRUE(Program->waitForFinished());
        }
        EXPECT_TRUE(WaitFor([] { return !InstanceRunning(); }));
    }

    // Starts the program with its tray log and waits until the icon is docked.
    void Start() {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_TRAY_LOG", TrayLog);
        Program = std::make_unique<QProcess>();
        Program->setProcessEnvironment(environment);
        Program->start(Binary, {});
        ASSERT_TRUE(Program->waitForStarted());
        ASSERT_TRUE(WaitFor([&] {
            Icon = TTrayHost::Icon();
            return InstanceAnswers() && !Icon.isEmpty();
        })) << Program->readAllStandardError().toStdString();
        const auto calls = ReadTrayLog(TrayLog);
        const auto added = std::find_if(calls.begin(), calls.end(),
                                        [](const TTrayCall& c) { return c.Message == "NIM_ADD"; });
        ASSERT_NE(added, calls.end()) << "no NIM_ADD in the tray log";
        StillPicture = added->Icon;
    }

    // Once trayer shows the icon and has stopped moving it: a click before then can miss it.
    TGeometry IconArea() {
        std::optional<TGeometry> area;
        const bool settled = WaitFor(
            [&] {
                const auto first = WindowGeometry(Icon);
                QThread::msleep(100);
                area = WindowGeometry(Icon);
                return first && area && *first == *area;
            },
            30000); // trayer is slow to lay icons out on a loaded machine
        EXPECT_TRUE(settled) << "the icon window " << Icon.toStdString() << " is not shown";
        return area.value_or(TGeometry{});
    }

    QTemporaryDir Dir;
    QString Binary;
    QString TrayLog;
    QString Touched;
    QString TouchedSecond;
    std::unique_ptr<QProcess> Program;
    QString Icon;         // its window in trayer
    QString StillPicture; // the picture it entered the tray with
};

TEST_F(X11ProgramTray, HotKeyRunsItsCommandAndPlaysTheAnimationOnceEachTime) {
    Start();
    EXPECT_EQ(StillPicture, "MAINICON");
    // A second press after the first animation has ended must play it again.
    for (const QString& touched : {Touched, TouchedSecond}) {
        SCOPED_TRACE(touched.toStdString());
        const std::size_t before = ReadTrayLog(TrayLog).size();
        ASSERT_TRUE(Xdotool({"key", touched == Touched ? "ctrl+alt+k" : "ctrl+alt+l"}));
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(touched); }));

        std::vector<TTrayCall> animation;
        const bool ended = WaitFor([&] {
            const auto calls = ReadTrayLog(TrayLog);
            animation.assign(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
            return animation.size() >= 5;
        });
        // Whatever an animation that went on for ever would have added meanwhile.
        QThread::msleep(300);
        const auto calls = ReadTrayLog(TrayLog);
        animation.assign(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
        ASSERT_TRUE(ended) << "the animation did not finish";

        std::vector<std::string> pictures;
        for (const TTrayCall& call : animation) {
            EXPECT_EQ(call.Message, "NIM_MODIFY");
            EXPECT_FALSE(call.Refused);
            pictures.push_back(call.Icon.toStdString());
        }
        EXPECT_EQ(pictures, (std::vector<std::string>{"frame0", "frame0", "frame1", "frame2",
                                                      StillPicture.toStdString()}));
        for (std::size_t i = 1; i < animation.size(); ++i)
            EXPECT_LE(animation[i - 1].Ms, animation[i].Ms);
        if (animation.size() == 5)
            std::printf("animation after the switch to frame 0: frame 0 %.1f ms, frame 1 %.1f ms, "
                        "frame 2 %.1f ms, still picture %.1f ms\n",
                        animation[1].Ms - animation[0].Ms, animation[2].Ms - animation[0].Ms,
                        animation[3].Ms - animation[0].Ms, animation[4].Ms - animation[0].Ms);
    }
    EXPECT_EQ(Program->state(), QProcess::Running);
}

TEST_F(X11ProgramTray, RightClickOpensTheMenuWhoseSubmenuListsTheHotKeys) {
    Start();
    const TGeometry icon = IconArea();
    const QSet<QString> before = VisibleProgramWindows();
    ASSERT_TRUE(MoveTo(icon, 0.5, 0.5));
    ASSERT_TRUE(Xdotool({"click", "3"}));
    QSet<QString> opened;
    ASSERT_TRUE(WaitFor([&] {
        opened = VisibleProgramWindows() - before;
        return opened.size() == 1;
    })) << "no menu opened";
    const QString menu = *opened.begin();
    const auto calls = ReadTrayLog(TrayLog);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const TTrayCall& c) { return c.Message == "PopupMenu"; }),
              1);

    QThread::msleep(200);               // the menu takes the keyboard once shown
    ASSERT_TRUE(Xdotool({"key", "v"})); // Quor&vane
    QString submenu;
    ASSERT_TRUE(WaitFor([&] {
        const QSet<QString> now = VisibleProgramWindows() - before - QSet<QString>{menu};
        submenu = now.isEmpty() ? QString() : *now.begin();
        return now.size() == 1;
    })) << "the hot key submenu did not open";
    const auto submenuArea = WindowGeometry(submenu);
    ASSERT_TRUE(submenuArea);

    // Two entries: the upper quarter is the first one.
    ASSERT_TRUE(MoveTo(*submenuArea, 0.5, 0.25));
    QThread::msleep(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(Touched); })) << "the first item did not run";
    EXPECT_FALSE(QFile::exists(TouchedSecond));
    EXPECT_TRUE(WaitFor([&] { return !VisibleProgramWindows().contains(menu); }));
}

TEST_F(X11ProgramTray, DoubleClickShowsTheEditorAndASingleClickDoesNot) {
    Start();
    const TGeometry icon = IconArea();
    ASSERT_TRUE(MoveTo(icon, 0.5, 0.5));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    QThread::msleep(700);
    EXPECT_TRUE(VisibleEditor().isEmpty());

    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(WaitFor([] { return !VisibleEditor().isEmpty(); }));
    EXPECT_EQ(Program->state(), QProcess::Running);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
