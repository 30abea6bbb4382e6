// Part-program core benchmark.
//
//   nc_bench                              100,000-block turning program: three analyses (the
//                                         first pays for fresh memory), then an instant run
//   nc_bench write KIND BLOCKS FILE       writes a generated program:
//                                           turning  passes of rapid, feed, arc, retract
//                                           cycles   G71/G70 rough and finish groups, each with
//                                                    its own N numbers (wrapping at 99999)
//                                           feeds    a feed on every line (50 values in turn)
//   nc_bench analyse FILE [run] [budget N] one analysis of FILE (and an instant run with "run"),
//                                         with the default step budget unless N is given; for
//                                         whole-process figures run it under /usr/bin/time -v
// Prints the time, the canonical commands and the heap the analysis holds per block.
#include "nc/machine.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#if defined(__linux__)
#include <sys/resource.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Turns part programs into timing figures for nc::Machine. main either writes a generated program
// to a file, times one given file through analyseFile, or times a generated turning program
// through classic. Both timing paths build the Machine from benchConfig and a provider that
// overrides nothing, so their figures share one set-up. Each calls analyse first and goes on to
// runInstant only when no alarm came back, because the command count, the run and the report are
// all taken from that same Machine.
class NoPrograms : public nc::Providers {};

// n counts the lines written so far, starting at 5 for the header. The limit is tested only
// between groups of four lines, and M30 follows, so the text can end up to three lines over the
// request: 100000 gives 100002.
std::string generateTurning(long blocks) {
    std::string s = "O0001\nG21 G99 T0101\nG96 S180 M03\nG50 S2500\nG00 X62 Z2\n";
    char b[128];
    long n = 5;
    while (n < blocks - 1) {
        for (int pass = 0; pass < 8 && n < blocks - 1; ++pass) {
            // The diameter steps down 0.5 for every eight lines and starts again after 60 steps,
            // so it stays between 60 and 30.5. With n = 13, 13 / 8 is 1 and X is 59.5.
            double x = 60 - 0.5 * double((n / 8) % 60);
            std::snprintf(b, sizeof b, "N%ld G00 X%.3f Z2.\n", n % 10000, x); s += b; ++n;
            std::snprintf(b, sizeof b, "G01 Z-%.2f F0.25\n", 20.0 + double(n % 17)); s += b; ++n;
            std::snprintf(b, sizeof b, "G02 U2. W-1. R1.\n"); s += b; ++n;
            std::snprintf(b, sizeof b, "G00 U2. Z2.\n"); s += b; ++n;
        }
    }
    s += "M30\n";
    return s;
}

// Each group is eleven lines, which is what n grows by; keep the two in step when editing the
// format. The test leaves room for a group and M30, so the total stays below blocks once a group
// is written. Under 16 blocks no group fits and only the header and M30 come out.
std::string generateCycles(long blocks) {
    std::string s = "O0001\nG21 G99 T0101\nS800 M03\n";
    char b[512];
    long n = 3, group = 0;
    while (n + 12 < blocks) {
        // P is odd and Q is the next even number, so no two groups share one until the numbers
        // wrap. Group 49998 gets 99997 and 99998; group 49999 gives 99998 % 99998 = 0 and starts
        // again at 1 and 2.
        long p = (2 * group) % 99998 + 1, q = p + 1;
        std::snprintf(b, sizeof b,
                      "G00 X62 Z2\nG71 U2 R0.5\nG71 P%ld Q%ld U0.4 W0.1 F0.3\nN%ld G00 X20\nG01 Z-10 F0.1\n"
                      "X30 Z-15\nG03 X40 Z-20 R5\nG01 Z-30\nN%ld X60\nG70 P%ld Q%ld\nG00 X100 Z100\n",
                      p, q, p, q, p, q);
        s += b;
        n += 11;
        ++group;
    }
    s += "M30\n";
    return s;
}

// One line per turn, so the total matches the request exactly from five blocks up. The feed runs
// from 0.050 to 0.295 in steps of 0.005, and three decimals keep all 50 values distinct in the
// text.
std::string generateFeeds(long blocks) {
    std::string s = "O0001\nG21 G99 T0101\nS800 M03\nG00 X62 Z2\n";
    char b[128];
    long n = 4;
    while (n < blocks - 1) {
        double f = 0.05 + 0.005 * double(n % 50);
        double z = -double(n % 40);
        std::snprintf(b, sizeof b, "G01 X%.1f Z%.1f F%.3f\n", 40.0 + double(n % 7), z, f);
        s += b;
        ++n;
    }
    s += "M30\n";
    return s;
}

// A high-water mark in kilobytes that does not fall when memory is freed; -1 tells callers to
// leave the line out.
long peakKb() {
#if defined(__linux__)
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
#else
    return -1;
#endif
}

// Bytes the heap holds now (-1 where the C library cannot tell).
double heapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    struct mallinfo2 mi = mallinfo2();
    // Large blocks are mapped outside the arenas and counted only in hblkhd, so uordblks alone
    // would miss big buffers.
    return double(mi.uordblks) + double(mi.hblkhd);
#else
    return -1;
#endif
}

long countBlocks(const std::string& text) {
    long lines = 0;
    for (char c : text) lines += c == '\n';
    // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, and empty text
    // gives 0.
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

nc::MachineConfig benchConfig() {
    nc::MachineConfig cfg;
    cfg.acceleration = 2000;
    cfg.home = {200, 0, 100};
    return cfg;
}

// Returns 2 when the file cannot be read, 1 when the analysis is refused or the run stops early,
// and 0 otherwise. The file is opened at its end so that tellg gives the size to allocate.
int analyseFile(const char* path, bool run, long budget) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    std::string text(size_t(f.tellg()), '\0');
    f.seekg(0);
    f.read(&text[0], std::streamsize(text.size()));
    long blocks = countBlocks(text);
    nc::MachineConfig cfg = benchConfig();
    if (budget > 0) cfg.stepBudget = budget;
    // The command limit is raised along with the step limit: a budget of 500000 allows 2000000
    // commands. Zero or less keeps both defaults.
    if (budget > 0) cfg.maxCommands = size_t(budget) * 4;
    NoPrograms prov;
    // Read after the text is loaded and before the Machine exists, so the difference covers what
    // the Machine holds and not this function's own copy of the text.
    double heap0 = heapInUse();
    nc::Machine m(cfg, prov);
    auto t0 = std::chrono::steady_clock::now();
    nc::Alarm a = m.analyse("O0001", text);
    double an = since(t0);
    double held = heapInUse() - heap0;
    std::printf("program: %ld blocks, %.1f MiB of text\n", blocks, double(text.size()) / 1048576.0);
    if (a) {
        std::printf("analysis refused after %.3f s: %s\n", an, a.describe().c_str());
        return 1;
    }
    std::printf("analysis: %.3f s (%.0f blocks/s), %zu canonical commands\n", an, double(blocks) / an,
                size_t(m.interpretation().commands.size()));
    // Without this test a C library that reports -1 both times would show a difference of 0 as if
    // it were a measurement.
    if (heap0 >= 0)
        std::printf("held after analysis: %.1f MiB, %.1f bytes per block (program text included)\n",
                    held / 1048576.0, held / double(blocks));
    int rc = 0;
    if (run) {
        auto t1 = std::chrono::steady_clock::now();
        bool ok = m.runInstant();
        double r = since(t1);
        std::printf("instant run: %.3f s (%s), machining time %s\n", r, ok ? "ran to M30" : "stopped",
                    nc::formatDuration(m.report().total).c_str());
        rc = ok ? 0 : 1;
    }
    if (peakKb() >= 0) std::printf("peak memory: %.1f MiB\n", double(peakKb()) / 1024.0);
    return rc;
}

int classic(long blocks) {
    std::string text = generateTurning(blocks);
    nc::MachineConfig cfg = benchConfig();
    NoPrograms prov;
    nc::Machine m(cfg, prov);
    // The generated text already exists here, so this peak includes building it.
    long before = peakKb();
    double first = 0, best = 1e9;
    nc::Alarm a;
    // All three rounds use the same Machine, so the later ones can reuse memory the first one
    // obtained. The run afterwards works on the result of the last round.
    for (int rep = 0; rep < 3; ++rep) {
        auto r0 = std::chrono::steady_clock::now();
        a = m.analyse("O0001", text);
        double d = since(r0);
        if (rep == 0) first = d;
        if (d < best) best = d;
        if (a) {
            std::printf("analysis failed: %s\n", a.describe().c_str());
            return 1;
        }
    }
    auto t1 = std::chrono::steady_clock::now();
    bool ok = m.runInstant();
    double run = since(t1);
    // Counted from the text rather than taken from the argument, since the generator may write a
    // few lines more than asked.
    double lines = double(countBlocks(text));
    std::printf("program: %.0f blocks, %zu canonical commands, %.1f KiB of text\n", lines,
                size_t(m.interpretation().commands.size()), double(text.size()) / 1024.0);
    std::printf("analysis: first %.3f s (%.0f blocks/s), best of 3 %.3f s (%.0f blocks/s)\n", first, lines / first,
                best, lines / best);
    std::printf("instant run: %.3f s, %.0f blocks/s (%s)\n", run, lines / run, ok ? "ran to M30" : "stopped");
    std::printf("analysis + run: %.0f blocks/s\n", lines / (best + run));
    std::printf("simulated machining time: %s\n", nc::formatDuration(m.report().total).c_str());
    if (peakKb() >= 0)
        std::printf("peak memory: %.1f MiB (%.1f MiB before the program)\n", double(peakKb()) / 1024.0,
                    double(before) / 1024.0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "write") == 0) {
        long blocks = std::atol(argv[3]);
        std::string kind = argv[2], text;
        if (kind == "turning") text = generateTurning(blocks);
        else if (kind == "cycles") text = generateCycles(blocks);
        else if (kind == "feeds") text = generateFeeds(blocks);
        else {
            std::fprintf(stderr, "unknown program kind %s\n", kind.c_str());
            return 2;
        }
        std::ofstream(argv[4], std::ios::binary) << text;
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "analyse") == 0) {
        bool run = false;
        long budget = 0;
        // The word budget takes the next argument as its value; the bounds test keeps that step
        // inside argv, so a trailing budget is ignored.
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "run") == 0) run = true;
            else if (std::strcmp(argv[i], "budget") == 0 && i + 1 < argc) budget = std::atol(argv[++i]);
        }
        return analyseFile(argv[2], run, budget);
    }
    return classic(argc > 1 ? std::atol(argv[1]) : 100000);
}
