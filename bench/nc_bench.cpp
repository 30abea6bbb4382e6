// Analyses and runs (without real time) a generated 100,000-block lathe program and prints
// blocks per second and peak memory.
#include "nc/machine.h"
#include <chrono>
#include <cstdio>
#include <string>
#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace {

class NoPrograms : public nc::Providers {};

std::string generate(int blocks) {
    std::string s = "O0001\nG21 G99 T0101\nG96 S180 M03\nG50 S2500\nG00 X62 Z2\n";
    char b[128];
    int n = 5;
    while (n < blocks - 1) {
        for (int pass = 0; pass < 8 && n < blocks - 1; ++pass) {
            double x = 60 - 0.5 * ((n / 8) % 60);
            std::snprintf(b, sizeof b, "N%d G00 X%.3f Z2.\n", n % 10000, x); s += b; ++n;
            std::snprintf(b, sizeof b, "G01 Z-%.2f F0.25\n", 20.0 + (n % 17)); s += b; ++n;
            std::snprintf(b, sizeof b, "G02 U2. W-1. R1.\n"); s += b; ++n;
            std::snprintf(b, sizeof b, "G00 U2. Z2.\n"); s += b; ++n;
        }
    }
    s += "M30\n";
    return s;
}

long peakKb() {
#if defined(__linux__)
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
#else
    return -1;
#endif
}

} // namespace

int main(int argc, char** argv) {
    int blocks = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string text = generate(blocks);
    nc::MachineConfig cfg;
    cfg.acceleration = 2000;
    cfg.home = {200, 0, 100};
    NoPrograms prov;
    nc::Machine m(cfg, prov);
    long before = peakKb();

    // The first analysis pays for fresh memory pages; the repeats show the steady rate.
    double first = 0, best = 1e9;
    nc::Alarm a;
    for (int rep = 0; rep < 3; ++rep) {
        auto r0 = std::chrono::steady_clock::now();
        a = m.analyse("O0001", text);
        double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        if (rep == 0) first = d;
        if (d < best) best = d;
        if (a) {
            std::printf("analysis failed: %s\n", a.describe().c_str());
            return 1;
        }
    }
    auto t1 = std::chrono::steady_clock::now();
    bool ok = m.runInstant();
    auto t2 = std::chrono::steady_clock::now();
    double an = best;
    double run = std::chrono::duration<double>(t2 - t1).count();
    long lines = long(m.interpretation().programs[0].lines.size());
    std::printf("program: %ld blocks, %zu canonical commands, %.1f KiB of text\n", lines,
                m.interpretation().commands.size(), text.size() / 1024.0);
    std::printf("analysis: first %.3f s (%.0f blocks/s), best of 3 %.3f s (%.0f blocks/s)\n", first, lines / first, an,
                lines / an);
    std::printf("instant run: %.3f s, %.0f blocks/s (%s)\n", run, lines / run, ok ? "ran to M30" : "stopped");
    std::printf("analysis + run: %.0f blocks/s\n", lines / (an + run));
    std::printf("simulated machining time: %s\n", nc::formatDuration(m.report().total).c_str());
    if (peakKb() >= 0) std::printf("peak memory: %.1f MiB (%.1f MiB before the program)\n", peakKb() / 1024.0, before / 1024.0);
    else std::printf("peak memory: not measured on this platform\n");
    return ok ? 0 : 1;
}
