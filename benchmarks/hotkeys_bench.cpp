// SPDX-License-Identifier: GPL-3.0-or-later
// Hot key latency from an XTest key event to OnHotKey, and the cost of registering many hot
// keys and of the activation pass, against the real X server. Run it through
// benchmarks/run-hotkeys.
#include "activation.h"
#include "atomicfilestore.h"
#include "qtmessagewindows.h"
#include "syshotkey.h"
#include "traymenu.h"
#include "x11hotkeyservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int Presses = 500;
constexpr int RegistrationRounds = 7;
constexpr int FreshRounds = 3;
constexpr int Combinations = 1000;
// This is the code AddEntry takes, not an X keycode: the press itself is sent with the keycode the
// injector looks up for XKB_KEY_k. Both have to mean the same key, or every press counts as lost.
constexpr std::uint8_t KeyK = 44;

// Sorts its own copy and picks the nearest rank without interpolating, so the caller's order stays
// as it was. With 500 values the p99 index is 0.99 * 499 + 0.5 = 494.51, cut to 494; fractions 0
// and 1 give the minimum and the maximum. The values must not be empty, because size() - 1 would
// wrap around.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[index];
}

// Waits until the X server has carried out every request of Qt's connection, so that work it
// still has queued counts where it was caused.
void WaitForServer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // The server answers a connection's requests in order, so this reply comes only after
    // everything sent before it is done. The focus itself is of no interest; xcb allocates the
    // reply with malloc, hence the free.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Keeps Qt's event loop turning for the given time instead of sleeping, so that X events arriving
// meanwhile are dispatched.
void Spin(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Sends fake key events over an X connection of its own, so that they reach Qt's connection
// through the server, as real key events do, and no request of Qt's is mixed in with them.
class TInjector {
public:
    TInjector() : FConnection(xcb_connect(nullptr, nullptr)) {
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        FSymbols = xcb_key_symbols_alloc(FConnection);
    }
    ~TInjector() {
        xcb_key_symbols_free(FSymbols);
        xcb_disconnect(FConnection);
    }
    bool Ok() const { return !xcb_connection_has_error(FConnection); }
    // Gives the first keycode that carries the keysym, or 0 when the keyboard has none. The list
    // belongs to the caller and is freed after its first element is copied out.
    xcb_keycode_t Keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(FSymbols, keysym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }
    void Send(xcb_keycode_t keycode, bool press) {
        xcb_test_fake_input(FConnection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, FRoot, 0, 0, 0);
        // Without the flush the request would sit in xcb's buffer, and the measured time would
        // include the wait for some later flush.
        xcb_flush(FConnection);
    }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
    xcb_key_symbols_t* FSymbols;
};

// Returns 0 only if every press reached OnHotKey; a refused hot key or a single lost press gives
// 1.
int MeasureLatency(TQtMessageWindows& windows, TX11HotKeyService& service) {
    TSysHotKey hotKey(windows, service);
    TClock::time_point fired;
    bool seen = false;
    hotKey.OnHotKey = [&](TSysHotKey&, int) {
        // The time is taken first, so that the way back to the waiting loop does not count as
        // latency.
        fired = TClock::now();
        seen = true;
    };
    hotKey.SetActive(true);
    if (!hotKey.AddEntry(KeyK, hmCtrl | hmAlt).Registered) {
        std::fprintf(stderr, "bench_hotkeys: Ctrl+Alt+K was refused\n");
        return 1;
    }
    TInjector injector;
    const xcb_keycode_t control = injector.Keycode(XKB_KEY_Control_L);
    const xcb_keycode_t alt = injector.Keycode(XKB_KEY_Alt_L);
    const xcb_keycode_t k = injector.Keycode(XKB_KEY_k);
    // Ctrl and Alt stay down for the whole series, so each press of K alone completes the
    // combination and only one event is timed.
    injector.Send(control, true);
    injector.Send(alt, true);
    Spin(20);

    std::vector<double> latencies;
    int lost = 0;
    for (int i = 0; i < Presses; ++i) {
        // Cleared before the send: a press that came after its deadline may have set it during the
        // Spin below, and would pass for this one.
        seen = false;
        // Taken before Send, so the request and its flush are part of the latency.
        const TClock::time_point sent = TClock::now();
        injector.Send(k, true);
        // A press that never arrives costs one second and is counted as lost, instead of hanging
        // the run.
        const TClock::time_point deadline = sent + std::chrono::seconds(1);
        while (!seen && TClock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (seen)
            latencies.push_back(std::chrono::duration<double, std::micro>(fired - sent).count());
        else
            ++lost;
        injector.Send(k, false);
        Spin(3); // the release must arrive, or the next press counts as a repeat
    }
    // The fake key state belongs to the server and not to this program: left out, Ctrl and Alt
    // would stay pressed for whatever uses the display next.
    injector.Send(alt, false);
    injector.Send(control, false);
    Spin(10);
    // Percentile needs at least one value.
    if (latencies.empty()) {
        std::fprintf(stderr, "bench_hotkeys: no press arrived\n");
        return 1;
    }
    std::printf("latency XTest send -> OnHotKey over %zu presses (%d lost): median %.1f us, "
                "p99 %.1f us, min %.1f us, max %.1f us\n",
                latencies.size(), lost, Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                Percentile(latencies, 0.0), Percentile(latencies, 1.0));
    return lost == 0 ? 0 : 1;
}

// Walks all key codes under one modifier mask before the next mask, so no pair comes twice. Mask 0
// is left out, so no key is grabbed without a modifier. Should the masks and keys give fewer than
// 1,000 pairs, the list is just shorter, which is why the report prints its size.
std::vector<std::pair<std::uint8_t, THotKeyModifiers>> DistinctCombinations() {
    std::vector<std::pair<std::uint8_t, THotKeyModifiers>> combinations;
    for (int modifiers = 1; modifiers <= 15; ++modifiers)
        for (int keyCode = 1; keyCode < TSysHotKey::KeyCodeCount; ++keyCode)
            if (combinations.size() < Combinations)
                combinations.emplace_back(keyCode, modifiers);
    return combinations;
}

int MeasureRegistration(TQtMessageWindows& windows, TX11HotKeyService& service) {
    const auto combinations = DistinctCombinations();

    std::vector<double> adds, clears;
    int registered = 0;
    for (int round = 0; round < RegistrationRounds; ++round) {
        // A new object each round, so that every round starts without entries.
        TSysHotKey hotKey(windows, service);
        hotKey.SetActive(true);
        // Reset each round: the report shows the count of the last round, not a sum over all
        // seven.
        registered = 0;
        const TClock::time_point start = TClock::now();
        for (const auto& [keyCode, modifiers] : combinations)
            registered += hotKey.AddEntry(keyCode, modifiers).Registered ? 1 : 0;
        const TClock::time_point added = TClock::now();
        hotKey.ClearEntries();
        // Charges the requests ClearEntries left queued to this round's clear time, not to the
        // next round's adds.
        WaitForServer();
        const TClock::time_point cleared = TClock::now();
        adds.push_back(std::chrono::duration<double, std::milli>(added - start).count());
        clears.push_back(std::chrono::duration<double, std::milli>(cleared - added).count());
    }
    std::printf("AddEntry of %zu distinct combinations (%d registered), median of %d rounds: "
                "%.1f ms (%.1f us each); ClearEntries: %.1f ms\n",
                combinations.size(), registered, RegistrationRounds, Percentile(adds, 0.5),
                1000.0 * Percentile(adds, 0.5) / double(combinations.size()),
                Percentile(clears, 0.5));
    // Refused combinations are only reported; they do not fail the run.
    return 0;
}

// The whole activation pass over a definition file of 1,000 active program entries, each with
// its own hot key, into the real registrar and tray menu.
int MeasureActivation(TQtMessageWindows& windows, TX11HotKeyService& service) {
    std::vector<THotKeyEntry> entries;
    for (int modifiers = 1; modifiers <= 15; ++modifiers)
        for (const TKeyName& key : KeyNames)
            if (entries.size() < Combinations)
                entries.push_back(
                    {"Program " + std::to_string(entries.size()), "Execute Program", "true",
                     FormatHotKeyText(modifiers & hmCtrl, modifiers & hmAlt, modifiers & hmShift,
                                      modifiers & hmWin, key.Name),
                     "Yes"});
    const std::string fileName =
        std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
        "/bench-activation.def";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first pass reads it.
    std::ofstream(fileName, std::ios::binary) << EncodeDefinitionFile(entries);

    TSysHotKey hotKey(windows, service);
    hotKey.SetActive(true);
    TCommandList commands;
    TTrayMenu menu;
    TAtomicFileStore files;
    // Times one pass including the reading of the file, and waits for the server so that the grabs
    // it asked for are counted too.
    const auto timedPass = [&] {
        const TClock::time_point start = TClock::now();
        ActivateDefinitions(fileName, files, commands, hotKey, menu);
        WaitForServer();
        return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    };
    // At start, nothing is grabbed yet: the server takes every grab anew.
    std::vector<double> freshPasses;
    for (int round = 0; round < FreshRounds; ++round) {
        // Clearing and waiting happen before the clock starts, so releasing the old grabs is not
        // part of a fresh pass.
        hotKey.ClearEntries();
        WaitForServer();
        freshPasses.push_back(timedPass());
    }
    // After a save the pass finds most hot keys held already.
    std::vector<double> passes;
    // Nothing is cleared in between: the first of these passes finds what the last fresh pass
    // registered.
    for (int round = 0; round < RegistrationRounds; ++round)
        passes.push_back(timedPass());
    int registered = 0;
    for (int i = 0; i < hotKey.EntryCount(); ++i)
        registered += hotKey.Entry(i).Registered ? 1 : 0;
    std::printf("ActivateDefinitions of %zu active entries (%d registered, %d menu items), "
                "median of %d passes: %.1f ms, slowest %.1f ms\n",
                entries.size(), registered, menu.HotKeyItemCount(), RegistrationRounds,
                Percentile(passes, 0.5), Percentile(passes, 1.0));
    std::printf("Fresh ActivateDefinitions of the same, with no hot key held before, median of "
                "%d passes: %.1f ms, slowest %.1f ms\n",
                FreshRounds, Percentile(freshPasses, 0.5), Percentile(freshPasses, 1.0));
    std::remove(fileName.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TQtMessageWindows windows;
    TX11HotKeyService service(windows);
    if (!service.Available())
        return 1;
    const int latency = MeasureLatency(windows, service);
    const int registration = MeasureRegistration(windows, service);
    const int activation = MeasureActivation(windows, service);
    // All three measurements run even if an early one fails; the exit code is the first that is
    // not 0.
    return latency != 0 ? latency : registration != 0 ? registration : activation;
}
