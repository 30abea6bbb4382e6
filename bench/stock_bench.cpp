// Lathe material removal: 10,000 feed moves over a 200 mm bar sampled every 0.01 mm, as the
// material model sees them from a run. Three programs: a finishing contour of 10,000 short
// segments along the whole bar, roughing passes of 2 mm moves, and the same passes with a
// 0.4 mm nose radius. Prints microseconds per move (best of three, a fresh bar each time).
//
//   build/native/bench/stock_bench
#include "nc/stock.h"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Move { nc::Vec3 a, b; };

std::vector<Move> contour() {
    std::vector<Move> m;
    nc::Vec3 p{24, 0, 1};
    for (int i = 0; i < 10000; ++i) {
        double z = -200.0 * (i + 1) / 10000;
        nc::Vec3 q{22 + 1.5 * std::sin(z / 7.0), 0, z};
        m.push_back({p, q});
        p = q;
    }
    return m;
}

// 100 passes of 100 moves of 2 mm, each pass 0.05 mm deeper.
std::vector<Move> roughing() {
    std::vector<Move> m;
    for (int pass = 0; pass < 100; ++pass) {
        double r = 25 - 0.05 * (pass + 1);
        for (int i = 0; i < 100; ++i) m.push_back({{r, 0, -2.0 * i}, {r, 0, -2.0 * (i + 1)}});
    }
    return m;
}

double run(const std::vector<Move>& moves, double nose) {
    double best = 1e9;
    for (int rep = 0; rep < 3; ++rep) {
        nc::LatheStock stock(50, 200, 0, 0, 0.01);
        nc::ToolInfo tool;
        tool.noseRadius = nose;
        auto t0 = std::chrono::steady_clock::now();
        for (const Move& mv : moves) stock.sweep(mv.a, mv.b, false, tool);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best * 1e6 / double(moves.size());
}

} // namespace

int main() {
    std::vector<Move> c = contour(), r = roughing();
    std::printf("contour, 10000 moves of 0.02 mm along Z, sharp tool:   %.2f us/move\n", run(c, 0));
    std::printf("contour, 10000 moves, 0.4 mm nose radius:             %.2f us/move\n", run(c, 0.4));
    std::printf("roughing, 10000 moves of 2 mm, sharp tool:            %.2f us/move\n", run(r, 0));
    std::printf("roughing, 10000 moves of 2 mm, 0.4 mm nose radius:    %.2f us/move\n", run(r, 0.4));
    return 0;
}
