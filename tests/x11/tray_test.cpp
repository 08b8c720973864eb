// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon with the real services: docked in trayer (the X11 tray protocol), and
// registered with a StatusNotifierWatcher (the D-Bus protocol, menu over com.canonical.dbusmenu).
// Runs under with-xserver --tray, or under with-xserver and tray-watcher.
#include "animatedtrayicon.h"
#include "keyboardx11.h"
#include "programresources.h"
#include "qtmessagewindows.h"
#include "qtsystemtray.h"
#include "trayiconsettings.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A program's tray icon as the program sets it up: stored settings, a menu, event records.
class TrayProgram {
public:
    TrayProgram() {
        std::string error;
        keyboard = TKeyboardX11::Open(error);
        EXPECT_TRUE(keyboard) << error;
        icon = std::make_unique<TAnimatedTrayIcon>(windows, tray, *keyboard);
        menu.addAction("Show the editor");
        menu.addAction("Exit");
        icon->SetPopupMenu(&menu);
        icon->OnClick = [this](TAnimatedTrayIcon*) { events.push_back("click"); };
        icon->OnDblClick = [this](TAnimatedTrayIcon*) { events.push_back("dblclick"); };
        icon->OnMouseDown = [this](TAnimatedTrayIcon*, TMouseButton button, TShiftState shift) {
            events.push_back("down " + Name(button) + (shift.test(ssDouble) ? "+double" : ""));
        };
        icon->OnMouseUp = [this](TAnimatedTrayIcon*, TMouseButton button, TShiftState) {
            events.push_back("up " + Name(button));
        };
        loaded = LoadTrayIconSettings(*icon,
                                      ProgramResources::Bytes(ProgramResources::TrayIconSettings));
    }

    static std::string Name(TMouseButton button) {
        return button == mbLeft ? "left" : button == mbRight ? "right" : "middle";
    }

    QSystemTrayIcon* Shown() { return tray.Find(icon->WindowHandle(), 0); }

    TQtMessageWindows windows;
    TQtSystemTray tray{windows};
    std::unique_ptr<TKeyboardX11> keyboard;
    std::unique_ptr<TAnimatedTrayIcon> icon;
    QMenu menu;
    std::vector<std::string> events;
    bool loaded = false;
};

// A command's output, while this process goes on serving its own events (and D-Bus calls).
QString RunCommand(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool finished =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok && !*ok)
        ADD_FAILURE() << program.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(XEmbedTray, DocksInTrayerAndRightClickOpensTheMenu) {
    TrayProgram program;
    ASSERT_TRUE(program.loaded);
    ASSERT_FALSE(program.tray.HostShowsMenu());
    QSystemTrayIcon* shown = program.Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->toolTip(), "Win Quorvane v1.3");

    // Docked: our window is a child of trayer's panel.
    bool ok = false;
    const QString panel =
        RunCommand("xdotool", {"search", "--classname", "^panel$"}, &ok).trimmed();
    ASSERT_TRUE(ok) << "no trayer panel";
    const QString className = QApplication::applicationName();
    QString tree;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tree = RunCommand("xwininfo", {"-tree", "-id", panel.split('\n').first()});
            return tree.contains("(\"" + className + "\"") && shown->geometry().width() > 0;
        },
        5000))
        << tree.toStdString();

    // A right click at the icon: the menu opens at the pointer, mapped on the display.
    const QPoint centre = shown->geometry().center();
    bool menuMapped = false;
    bool menuClosed = false;
    QRect menuAt;
    QTimer look;
    QElapsedTimer lookedFor;
    // Looked at until the display shows it (a loaded server may take a while), then closed.
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QString info = RunCommand("xwininfo", {"-id", QString::number(program.menu.winId())});
        menuMapped = info.contains("IsViewable");
        if (!menuMapped && lookedFor.elapsed() < 5000)
            return;
        look.stop();
        menuAt = program.menu.geometry();
        program.menu.close();
        menuClosed = true;
    });
    QObject::connect(&program.menu, &QMenu::aboutToShow, [&] {
        program.events.push_back("menu");
        lookedFor.start();
        look.start(50);
    });
    ASSERT_TRUE(RunCommand("xdotool",
                           {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                            "click", "3"},
                           &ok)
                    .isEmpty() ||
                ok);
    // The clicks below would go to the menu while it is open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.events.size() >= 3 && menuClosed; }, 10000));
    const std::vector<std::string> rightClick = {"down right", "menu", "up right"};
    EXPECT_EQ(program.events, rightClick);
    EXPECT_TRUE(menuMapped);
    // At the pointer, or beside it where the screen's edge leaves no room.
    EXPECT_TRUE(menuAt.adjusted(-2, -2, 2, 2).contains(centre))
        << menuAt.x() << "," << menuAt.y() << " " << menuAt.width() << "x" << menuAt.height();

    // A double click, as the host reports it: one click, then the double click.
    program.events.clear();
    RunCommand("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.events.size() >= 6; }, 5000));
    const std::vector<std::string> doubleClick = {
        "down left", "click", "up left", "dblclick", "down left+double", "up left"};
    EXPECT_EQ(program.events, doubleClick);

    // Leaving the tray takes the window out of the panel.
    program.icon->SetActive(false);
    EXPECT_EQ(program.Shown(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !RunCommand("xwininfo", {"-tree", "-id", panel.split('\n').first()})
                        .contains("(\"" + className + "\"");
        },
        5000));
}

// The heap in use of this process, in bytes.
long long HeapInUse() {
    return static_cast<long long>(mallinfo2().uordblks);
}

// Counts the paints of the window docked in the tray (Qt's QSystemTrayIconSys).
class TTrayPaints : public QObject {
public:
    TTrayPaints() { qApp->installEventFilter(this); }
    ~TTrayPaints() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0)
            ++Count;
        return false;
    }
};

TEST(XEmbedTray, ShowingTheSamePicturesOverAndOverKeepsNoNewCopies) {
    TrayProgram program;
    ASSERT_TRUE(program.loaded);
    QSystemTrayIcon* shown = program.Shown();
    ASSERT_NE(shown, nullptr);
    TTrayPaints paints;
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }, 5000)) << "never drawn";
    // What an animation shows: its frames in turn, then the picture at rest.
    std::vector<std::string> pictures;
    for (int frame = 0; frame < program.icon->Animation().Count(); ++frame)
        pictures.push_back(program.icon->Animation().Frames(frame).Bytes());
    pictures.push_back(program.icon->Icon().Bytes());
    ASSERT_GE(pictures.size(), 2u);
    TNotifyIconData data;
    data.Window = program.icon->WindowHandle();
    data.Flags = NIF_ICON;
    // Each picture drawn in the docked window before the next comes.
    const auto show = [&](int changes) {
        for (int i = 0; i < changes; ++i) {
            data.Icon = pictures[static_cast<std::size_t>(i) % pictures.size()];
            const int painted = paints.Count;
            ASSERT_TRUE(program.tray.NotifyIcon(NIM_MODIFY, data));
            ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Count > painted; }, 2000)) << i;
        }
    };
    show(40);
    constexpr int Changes = 400;
    QElapsedTimer timer;
    timer.start();
    const long long before = HeapInUse();
    show(Changes);
    const long long grown = HeapInUse() - before;
    std::printf("tray pictures: %d changes among %zu pictures drawn in %lld ms, heap in use grew "
                "%lld bytes\n",
                Changes, pictures.size(), timer.elapsed(), grown);
#if defined(__SANITIZE_ADDRESS__)
    std::printf("tray pictures: not bounded here, AddressSanitizer's heap is not malloc's\n");
#else
    // A copy kept per change would be a kilobyte or more each: hundreds of kilobytes here.
    EXPECT_LT(grown, 64 * 1024);
#endif
}

QVariant Property(const QString& service, const QString& path, const QString& interface,
                  const char* name) {
    QDBusInterface object(service, path, interface, QDBusConnection::sessionBus());
    return object.property(name);
}

TEST(StatusNotifierTray, RegistersWithTheWatcherAndPublishesItsMenu) {
    TrayProgram program;
    ASSERT_TRUE(program.loaded);
    ASSERT_TRUE(program.tray.HostShowsMenu());

    const QString watcher = "org.kde.StatusNotifierWatcher";
    QStringList items;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            items = Property(watcher, "/StatusNotifierWatcher", watcher,
                             "RegisteredStatusNotifierItems")
                        .toStringList();
            return !items.isEmpty();
        },
        5000));
    ASSERT_EQ(items.size(), 1);
    const QString item = items.first();

    // Asked from another process: this one must stay free to answer.
    bool ok = false;
    const QString menuPath = RunCommand(
        "gdbus",
        {"call", "--session", "--dest", item, "--object-path", "/StatusNotifierItem", "--method",
         "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Menu"},
        &ok);
    ASSERT_TRUE(ok);
    const QRegularExpressionMatch path = QRegularExpression("objectpath '([^']+)'").match(menuPath);
    ASSERT_TRUE(path.hasMatch()) << menuPath.toStdString();
    const QString layout =
        RunCommand("gdbus",
                   {"call", "--session", "--dest", item, "--object-path", path.captured(1),
                    "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []"},
                   &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(layout.contains("'Show the editor'")) << layout.toStdString();
    EXPECT_TRUE(layout.contains("'Exit'")) << layout.toStdString();

    const QString toolTip = RunCommand("gdbus", {"call", "--session", "--dest", item,
                                                 "--object-path", "/StatusNotifierItem", "--method",
                                                 "org.freedesktop.DBus.Properties.Get",
                                                 "org.kde.StatusNotifierItem", "ToolTip"});
    EXPECT_TRUE(toolTip.contains("Win Quorvane v1.3")) << toolTip.toStdString();

    // The host's activation and context request; the host shows the menu, not we.
    const auto call = [&](const char* method) {
        RunCommand("gdbus",
                   {"call", "--session", "--dest", item, "--object-path", "/StatusNotifierItem",
                    "--method", QString("org.kde.StatusNotifierItem.") + method, "0", "0"});
    };
    bool menuShown = false;
    QObject::connect(&program.menu, &QMenu::aboutToShow, [&] { menuShown = true; });
    call("Activate");
    call("ContextMenu");
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.events.size() >= 5; }, 5000));
    const std::vector<std::string> expected = {"down left", "click", "up left", "down right",
                                               "up right"};
    EXPECT_EQ(program.events, expected);
    EXPECT_FALSE(menuShown);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
