// SPDX-License-Identifier: GPL-3.0-or-later
// Frame event times of the stored animation's delays (2, 2, 4) after Play against their nominal
// 20, 40 and 80 ms, and the CPU time one animation costs, on the real timer pool; then the same
// with a worker that polls the clock without sleeping, for comparison.
#include "animatedicons.h"
#include "timerpool.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time of the whole process, so the worker thread's share is counted along with
// the main thread's.
double CpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Linux keeps one directory per live thread in /proc/self/task, so counting them gives the number
// of threads at this moment.
int Threads() {
    return static_cast<int>(
        QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Returns at once, so the worker polls the clock in a tight loop.
class TPollingClock : public TMonotonicClock {
public:
    // The requested time is ignored.
    void Sleep(std::int32_t) override {}
};

struct TStats {
    double Min, Median, Mean, Max;
};

// Takes a copy because it sorts. The values must not be empty, as front() and back() are read.
// With an even count the median is the upper of the two middle values: for 50 runs, index 25, the
// 26th smallest.
TStats Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    return {values.front(), values[values.size() / 2], sum / static_cast<double>(values.size()),
            values.back()};
}

} // namespace

// Plays the same animation runs times on a pool driven by the given clock and prints the figures.
// The pool is declared before the animation, so it outlives it.
void Measure(const char* name, std::shared_ptr<TTimerClock> clock, int runs) {
    TTimerPool pool(std::move(clock));
    TimerPool = &pool;
    TAnimatedIcons animation;
    for (std::int32_t delay : {2, 2, 4}) {
        TAnimatedIcon frame;
        frame.Delay = delay;
        animation.Add(&frame);
    }

    // The frame handler captures this by reference; resetting it just before each Play makes every
    // frame time relative to its own run.
    Clock::time_point started;
    std::vector<std::vector<double>> frameTimes(3);
    std::vector<double> cpu, wall;
    QEventLoop loop;
    animation.OnNewFrame = [&](TAnimatedIcons*, int frame) {
        frameTimes[static_cast<std::size_t>(frame)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    };
    animation.OnStopped = [&](TAnimatedIcons*) { loop.quit(); };

    // Counted with the pool in place but before the first Play, as the baseline for the two later
    // counts.
    const int idleThreads = Threads();
    int playingThreads = 0;
    const long switchesBefore = VoluntarySwitches();
    for (int run = 0; run < runs; ++run) {
        const double cpuBefore = CpuMilliseconds();
        started = Clock::now();
        animation.Play(1);
        // Sampled once per run, right after Play returns; the highest count over the runs is kept.
        playingThreads = std::max(playingThreads, Threads());
        loop.exec();
        // Wall and CPU time are both taken before the 20 ms pause below, so the pause is in
        // neither.
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        cpu.push_back(CpuMilliseconds() - cpuBefore);
        // Let the stopped worker end and delete itself before the next run is measured.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Unlike the times, this difference spans the whole loop, so the switches made during the
    // pauses are part of the average.
    const long switches = VoluntarySwitches() - switchesBefore;

    std::printf("%s worker: %d runs of one pass, delays 2, 2, 4 (x 10 ms)\n", name, runs);
    // Running sums of the delays in units of 10 ms: 2 gives 20, 2 + 2 gives 40, 2 + 2 + 4 gives
    // 80.
    const double nominal[] = {20, 40, 80};
    for (std::size_t frame = 0; frame < 3; ++frame) {
        const TStats s = Summarise(frameTimes[frame]);
        std::printf("  frame %zu event after Play: nominal %3.0f ms  min %6.2f  median %6.2f  "
                    "mean %6.2f  max %6.2f ms\n",
                    frame, nominal[frame], s.Min, s.Median, s.Mean, s.Max);
    }
    const TStats w = Summarise(wall);
    const TStats c = Summarise(cpu);
    // The percentage divides mean CPU by mean wall time, although the wall figure printed beside
    // it is the median.
    std::printf("  one animation: wall median %.2f ms; CPU (user+sys, getrusage) min %.2f  "
                "median %.2f  mean %.2f  max %.2f ms (%.1f%% of its wall time)\n",
                w.Median, c.Min, c.Median, c.Mean, c.Max, 100.0 * c.Mean / w.Mean);
    std::printf("  voluntary context switches: %.1f per animation\n",
                static_cast<double>(switches) / runs);
    std::printf("  threads: %d idle, %d while playing, %d after the last run\n", idleThreads,
                playingThreads, Threads());
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Text that isn't a number becomes 0 and is raised to 1, so Summarise has at least one value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    Measure("sleeping", std::make_shared<TMonotonicClock>(), runs);
    Measure("polling", std::make_shared<TPollingClock>(), runs);
    return 0;
}
