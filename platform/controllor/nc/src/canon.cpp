/*
 * Finds the point at a fraction t of a command's path and the length of that path. Both work
 * straight lines from start and end alone and take arcs through arcGeom(), so they agree on angle,
 * direction and radius.
 */
#include "nc/canon.h"

namespace nc {

namespace {
const double kPi = 3.14159265358979323846;

// Positive angles turn from a to b, so the order matters: plane 18 runs from Z to X, and swapping
// the two would mirror its arcs.
void planeAxes(int plane, int& a, int& b, int& n) {
    if (plane == 17) { a = 0; b = 1; n = 2; }
    else if (plane == 19) { a = 1; b = 2; n = 0; }
    else { a = 2; b = 0; n = 1; }
}

struct ArcGeom { double a0, sweep, r0, r1; int ia, ib, in; };

ArcGeom arcGeom(const Command& c) {
    ArcGeom g;
    planeAxes(c.plane, g.ia, g.ib, g.in);
    double sa = c.start[g.ia] - c.center[g.ia], sb = c.start[g.ib] - c.center[g.ib];
    double ea = c.end[g.ia] - c.center[g.ia], eb = c.end[g.ib] - c.center[g.ib];
    g.r0 = std::sqrt(sa * sa + sb * sb);
    g.r1 = std::sqrt(ea * ea + eb * eb);
    g.a0 = std::atan2(sb, sa);
    double a1 = std::atan2(eb, ea);
    // Equal ends mean a full turn; without this test rounding could leave a sweep near zero.
    bool same = std::fabs(sa - ea) < 1e-9 && std::fabs(sb - eb) < 1e-9;
    if (c.kind == Cmd::ArcCCW) {
        double s = a1 - g.a0;
        while (s <= 1e-12) s += 2 * kPi;
        if (same) s = 2 * kPi;
        g.sweep = s;
    } else {
        double s = g.a0 - a1;
        while (s <= 1e-12) s += 2 * kPi;
        if (same) s = 2 * kPi;
        g.sweep = -s;
    }
    return g;
}
} // namespace

Vec3 pointAt(const Command& c, double t) {
    if (t <= 0) return c.start;
    if (t >= 1) return c.end;
    if (!c.isArc()) return c.start + (c.end - c.start) * t;
    ArcGeom g = arcGeom(c);
    double ang = g.a0 + g.sweep * t;
    // The radius blends from r0 to r1, so slightly unequal radii still meet both ends.
    double r = g.r0 + (g.r1 - g.r0) * t;
    Vec3 p;
    p[g.ia] = c.center[g.ia] + r * std::cos(ang);
    p[g.ib] = c.center[g.ib] + r * std::sin(ang);
    p[g.in] = c.start[g.in] + (c.end[g.in] - c.start[g.in]) * t;
    return p;
}

double pathLength(const Command& c) {
    if (!c.isMotion()) return 0;
    if (!c.isArc()) return (c.end - c.start).norm();
    ArcGeom g = arcGeom(c);
    // Mean radius times angle, then joined with the travel along n as for a helix.
    double arc = std::fabs(g.sweep) * 0.5 * (g.r0 + g.r1);
    double h = c.end[g.in] - c.start[g.in];
    return std::sqrt(arc * arc + h * h);
}

} // namespace nc
