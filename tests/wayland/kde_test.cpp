// SPDX-License-Identifier: GPL-3.0-or-later
// Quorvane's hot keys on KDE's own desktop (kwin_wayland with kglobalaccel, xdg-desktop-portal-kde
// and the xdg-desktop-portal frontend). Runs under with-kde-stack.
#include "portalhotkeyservice.h"
#include "qtmessagewindows.h"
#include "standinportal.h"
#include "syshotkey.h"
#include "testtools.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// KDE files a program outside a sandbox under its session_handle_token.
QString Component() {
    // The path is built from the service's own token, so every kglobalaccel call in these tests
    // follows that constant if it changes.
    return "/component/" + TPortalHotKeyService::SessionToken;
}

struct TKdeShortcut {
    QString FriendlyName;
    QList<int> Keys; // Qt key codes with modifiers
};

// Blocks until kglobalaccel replies. A failure, such as a component that does not exist yet, comes
// back as an error message and not as an exception, so callers must look at the reply's type
// before they read its arguments.
QDBusMessage CallComponent(const QString& method, const QVariantList& arguments = {}) {
    auto call = QDBusMessage::createMethodCall("org.kde.kglobalaccel", Component(),
                                               "org.kde.kglobalaccel.Component", method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

// What kglobalaccel holds for the program, by shortcut id.
std::map<QString, TKdeShortcut> KdeShortcuts() {
    std::map<QString, TKdeShortcut> shortcuts;
    const QDBusMessage reply = CallComponent("allShortcutInfos");
    // An error reply gives an empty map, which lets a test poll this function from before the
    // program has registered anything.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return shortcuts;
    // The const matters: it selects the overloads of beginArray and beginStructure that read. On a
    // non-const QDBusArgument, beginStructure would start writing instead.
    const auto argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString unique, friendly, componentUnique, componentFriendly, context, contextFriendly;
        QList<int> keys, defaultKeys;
        argument.beginStructure();
        // D-Bus structures are read strictly in field order, so all eight fields are taken
        // although only the id, the friendly name and the current keys are kept.
        argument >> unique >> friendly >> componentUnique >> componentFriendly >> context >>
            contextFriendly >> keys >> defaultKeys;
        argument.endStructure();
        shortcuts[unique] = {friendly, keys};
    }
    argument.endArray();
    return shortcuts;
}

// True means only that kglobalaccel took the call. The program acts on it later, so callers wait
// for the effect separately.
bool Invoke(const QString& shortcutId) {
    return CallComponent("invokeShortcut", {shortcutId, QString("default")}).type() ==
           QDBusMessage::ReplyMessage;
}

// Qt's modifier bits, which are or-ed onto the key code: Ctrl+Alt+K is 0x04000000 | 0x08000000 |
// 0x4B = 0x0C00004B.
constexpr int Ctrl = 0x04000000, Alt = 0x08000000, Shift = 0x02000000, Meta = 0x10000000;

TEST(KdeProgram, RegistersItsHotKeysRunsThemAndLeavesNothingBehindOnSigterm) {
    QTemporaryDir dir;
    const QString ran = dir.filePath("ran");
    // Three commands, of which the one ending in No is inactive. It must not reach KDE, hence the
    // wait below for exactly two shortcuts.
    const QString binary =
        ProgramCopy(QUORVANE_BINARY, dir.path(),
                    "A touch\tExecute Program\tsh -c 'echo run >> " + ran.toUtf8() +
                        "'\tCtrl+Alt+K\tYes\n"
                        "Inactive\tExecute Program\tfalse\tCtrl+F9\tNo\n"
                        "Backup\tExecute Program\tfalse\tShift+Win+F9\tYes\n");
    ASSERT_FALSE(binary.isEmpty());
    QProcess program;
    program.start(binary, {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(WaitFor([] { return KdeShortcuts().size() == 2; }, 20000))
        << program.readAllStandardError().toStdString();

    const auto shortcuts = KdeShortcuts();
    // These checks stop the test before at() would throw on a missing id.
    ASSERT_TRUE(shortcuts.count("A touch"));
    ASSERT_TRUE(shortcuts.count("Backup"));
    EXPECT_EQ(shortcuts.at("A touch").FriendlyName, "A touch");
    EXPECT_EQ(shortcuts.at("A touch").Keys, QList<int>{Ctrl | Alt | 'K'});
    EXPECT_EQ(shortcuts.at("Backup").Keys, QList<int>{Shift | Meta | 0x01000038}); // F9

    ASSERT_TRUE(Invoke("A touch"));
    // The shell writes the file some time after the call returns, so it is opened afresh on each
    // try. The whole content is compared, not just searched for the line.
    EXPECT_TRUE(WaitFor([&] {
        QFile file(ran);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "run\n";
    }));

    // The owner has to be read while the program runs, because the name has none after it exits
    // and the session path could no longer be worked out.
    const QString owner =
        QDBusConnection::sessionBus().interface()->serviceOwner(InstanceName).value();
    // The portal's rule for a sender in a path: ":1.42" loses its colon and becomes "1_42".
    QString session = owner.mid(1);
    session.replace('.', '_');
    session = "/org/freedesktop/portal/desktop/session/" + session + "/" +
              TPortalHotKeyService::SessionToken;
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    // A process killed by an unhandled SIGTERM would be reported as a crash exit, so these two
    // lines show that the program caught the signal and left its loop in order.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(WaitFor([] { return !InstanceRunning(); }));
    // The frontend drops a session whose owner left; nothing of it may stay on the bus.
    EXPECT_TRUE(WaitFor([&] {
        // Reading a property is a harmless way to ask whether the object exists: a live session
        // answers with its version, a dropped one with an error.
        auto probe = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", session,
                                                    "org.freedesktop.DBus.Properties", "Get");
        probe << QString("org.freedesktop.portal.Session") << QString("version");
        return QDBusConnection::sessionBus().call(probe).type() == QDBusMessage::ErrorMessage;
    }));
}

TEST(KdeRegistrar, ApplyBindsTheNewListAndTheDesktopFiresIt) {
    // Each object refers to those declared before it, and C++ destroys them in reverse, so the
    // registrar goes before the service and the windows it uses.
    TQtMessageWindows windows;
    TPortalHotKeyService service(windows, nullptr);
    TSysHotKey registrar(windows, service);
    std::vector<int> fired;
    registrar.OnHotKey = [&](TSysHotKey&, int index) { fired.push_back(index); };
    registrar.SetActive(true);

    // These are registrar key codes, not virtual keys: A is 34, so N is 34 + 13 = 47, and F1 is
    // 76, so F9 is 84.
    registrar.AddNamedEntry(47, hmCtrl | hmAlt, "Editor");  // Ctrl+Alt+N
    registrar.AddNamedEntry(84, hmShift | hmWin, "Backup"); // Shift+Win+F9
    ASSERT_TRUE(WaitFor([&] { return service.DesktopTrigger("Backup").has_value(); }, 20000));
    EXPECT_EQ(service.DesktopTrigger("Editor"), "Ctrl+Alt+N");
    // KDE reports the trigger in its own spelling and modifier order, which differs from the form
    // in which the program asks for it.
    EXPECT_EQ(service.DesktopTrigger("Backup"), "Meta+Shift+F9");

    // Apply: a new pass with "Editor" gone and "Browser" new.
    registrar.ClearEntries();
    registrar.AddNamedEntry(84, hmShift | hmWin, "Backup");
    registrar.AddNamedEntry(35, hmCtrl | hmShift, "Browser"); // Ctrl+Shift+B
    ASSERT_TRUE(WaitFor([&] { return service.DesktopTrigger("Browser").has_value(); }, 20000));
    EXPECT_EQ(service.DesktopTrigger("Browser"), "Ctrl+Shift+B");
    // No value means that the service does not know the name at all, as opposed to an empty
    // trigger.
    EXPECT_EQ(service.DesktopTrigger("Editor"), std::nullopt);

    ASSERT_TRUE(Invoke("Browser"));
    ASSERT_TRUE(WaitFor([&] { return !fired.empty(); }));
    // The index counts in the new list: "Backup" is now 0 and "Browser" 1.
    EXPECT_EQ(fired, std::vector<int>{1});
}

} // namespace

int main(int argc, char** argv) {
    // Qt's D-Bus and process classes need an application object, so it is made before any test
    // runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
