// Lathe material removal: 10,000 feed moves over a 200 mm bar sampled every 0.01 mm, as the
// material model sees them from a run. Three programs: a finishing contour of 10,000 short
// segments along the whole bar, roughing passes of 2 mm moves, and the same passes with a
// 0.4 mm nose radius. Then the whole tools of the magazine (edge, holder): 35 and 80 degree
// inserts with a nose radius on the contour and the roughing passes, a 3 mm grooving blade
// plunging, a 10 mm drill. Prints microseconds per move (best of three, a fresh bar each time).
//
//   build/native/bench/stock_bench
#include "nc/stock.h"
#include "tables.h"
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

// 100 grooves side by side along the bar, each plunged 5 mm in 100 moves.
std::vector<Move> grooving() {
    std::vector<Move> m;
    for (int g = 0; g < 100; ++g) {
        double z = -2.0 * (g + 1);
        for (int i = 0; i < 100; ++i) m.push_back({{25 - 0.05 * i, 0, z}, {25 - 0.05 * (i + 1), 0, z}});
    }
    return m;
}

// 10,000 moves of 0.02 mm along the axis: 200 mm deep.
std::vector<Move> drilling() {
    std::vector<Move> m;
    for (int i = 0; i < 10000; ++i) m.push_back({{0, 0, 1 - 0.02 * i}, {0, 0, 1 - 0.02 * (i + 1)}});
    return m;
}

// A magazine tool as the tool editor stores it.
nc::ToolInfo magazineTool(int type, double angle, double insert, double nose, double diameter = 0) {
    ToolRecord r{};
    r.type = static_cast<uint8_t>(type);
    r.insertAngle = angle;
    r.insertWidth = insert;
    r.insertLength = type == CON_TOOL_GROOVING ? 12 : insert;
    r.noseRadius = nose;
    r.diameter = diameter;
    r.length = 80;
    r.width = 20;
    nc::ToolInfo t;
    con::ToolCuttingShape(r, false, t);
    return t;
}

double run(const std::vector<Move>& moves, double nose, const nc::ToolInfo* whole = nullptr) {
    double best = 1e9;
    for (int rep = 0; rep < 3; ++rep) {
        nc::LatheStock stock(50, 200, 0, 0, 0.01);
        nc::ToolInfo tool;
        tool.noseRadius = nose;
        if (whole) tool = *whole;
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
    nc::ToolInfo v35 = magazineTool(CON_TOOL_TURNING, 35, 16, 0.4), v80 = magazineTool(CON_TOOL_TURNING, 80, 12, 0.8);
    nc::ToolInfo groove = magazineTool(CON_TOOL_GROOVING, 0, 3, 0.2), drill = magazineTool(CON_TOOL_DRILL, 118, 0, 0, 10);
    std::vector<Move> g = grooving(), d = drilling();
    std::printf("whole tool: contour, 35 deg insert, 0.4 mm nose:      %.2f us/move\n", run(c, 0, &v35));
    std::printf("whole tool: contour, 80 deg insert, 0.8 mm nose:      %.2f us/move\n", run(c, 0, &v80));
    std::printf("whole tool: roughing, 35 deg insert, 0.4 mm nose:     %.2f us/move\n", run(r, 0, &v35));
    std::printf("whole tool: roughing, 80 deg insert, 0.8 mm nose:     %.2f us/move\n", run(r, 0, &v80));
    std::printf("whole tool: grooving, 3 mm blade, 10000 plunges:      %.2f us/move\n", run(g, 0, &groove));
    std::printf("whole tool: drilling, 10 mm drill, 200 mm deep:       %.2f us/move\n", run(d, 0, &drill));
    return 0;
}
