// SPDX-License-Identifier: GPL-3.0-or-later
#include "standinportal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <stdexcept>

const QString TStandinPortal::GlobalShortcuts =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString TStandinPortal::RemoteDesktop =
    QStringLiteral("org.freedesktop.portal.RemoteDesktop");

QDBusMessage TStandinPortal::Call(const QString& method, const QVariantList& arguments) {
    auto message =
        QDBusMessage::createMethodCall(QStringLiteral("org.quorvane.test.StandinPortal"),
                                       QStringLiteral("/org/quorvane/test/StandinPortal"),
                                       QStringLiteral("org.quorvane.test.StandinPortal"), method);
    message.setArguments(arguments);
    // This blocks without running the event loop, so no handler in the test runs during the call.
    // An error reply, as when nobody owns the name, becomes an exception and cannot pass for a
    // count of 0.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error("stand-in portal " + method.toStdString() + ": " +
                                 reply.errorMessage().toStdString());
    return reply;
}

unsigned TStandinPortal::Activate(const QString& shortcutId) {
    // value(0) of a reply without arguments is an invalid QVariant, which reads as 0.
    return Call(QStringLiteral("Activate"), {shortcutId}).arguments().value(0).toUInt();
}

unsigned TStandinPortal::Deactivate(const QString& shortcutId) {
    return Call(QStringLiteral("Deactivate"), {shortcutId}).arguments().value(0).toUInt();
}

void TStandinPortal::SetRefusal(const QString& interface, unsigned code) {
    Call(QStringLiteral("SetRefusal"), {interface, code});
}

void TStandinPortal::RefuseShortcut(const QString& shortcutId) {
    Call(QStringLiteral("RefuseShortcut"), {shortcutId});
}

void TStandinPortal::Reassign(const QString& shortcutId, const QString& trigger) {
    Call(QStringLiteral("Reassign"), {shortcutId, trigger});
}

void TStandinPortal::SetOtherRequestPaths(bool other) {
    Call(QStringLiteral("SetOtherRequestPaths"), {other});
}

void TStandinPortal::SetCloseDelay(std::chrono::milliseconds delay) {
    // The cast fixes the D-Bus type: count() is a wider signed integer and would be sent under
    // another signature. The delay must not be negative, or it would wrap to a huge one.
    Call(QStringLiteral("SetCloseDelay"), {unsigned(delay.count())});
}

unsigned TStandinPortal::CloseSessions(const QString& interface) {
    return Call(QStringLiteral("CloseSessions"), {interface}).arguments().value(0).toUInt();
}

QStringList TStandinPortal::Sessions() {
    return Call(QStringLiteral("Sessions")).arguments().value(0).toStringList();
}

void TStandinPortal::Reset() {
    Call(QStringLiteral("Reset"));
}

void TStandinPortal::Hide() {
    Call(QStringLiteral("Hide"));
}

void TStandinPortal::Show() {
    Call(QStringLiteral("Show"));
}

// Reads the whole file afresh on each call, one JSON object to a line, so the result is a snapshot
// in file order and back() is the latest record. An unset variable gives an empty file name, which
// fails to open and throws.
std::vector<QJsonObject> TStandinPortal::Records() {
    QFile file(qEnvironmentVariable("QUORVANE_TEST_PORTAL_RECORD"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no stand-in portal record (run under with-weston)");
    std::vector<QJsonObject> records;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            records.push_back(QJsonDocument::fromJson(line).object());
    return records;
}

std::vector<QJsonObject> TStandinPortal::Records(const QString& member) {
    std::vector<QJsonObject> matching;
    // Records() returns a temporary that lives until the loop ends, so its objects can be moved
    // out.
    for (QJsonObject& record : Records())
        if (record.value(QStringLiteral("member")).toString() == member)
            matching.push_back(std::move(record));
    return matching;
}

// Tests the condition before turning the loop, so one that already holds returns at once without
// handling events. The condition runs many times and should be cheap to repeat.
bool TStandinPortal::WaitFor(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // One last look after the time is up, for a change made by the final round of events.
        if (clock.elapsed() > timeout.count())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}
