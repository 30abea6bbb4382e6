#include "nc/stock.h"
#include "nc/alarm.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace nc {

namespace {
const double kEps = 1e-3;   // contact closer than this is not a collision
const long kMaxPieces = 4000000;
}

LatheStock::LatheStock(double diameter, double length, double boreDiameter, double zFace, double step)
    : zFace_(zFace), step_(step > 0 ? step : 0.05) {
    size_t n = size_t(std::max(1.0, std::floor(std::max(0.0, length) / step_ + 0.5) + 1));
    outer_.assign(n, float(std::max(0.0, diameter) / 2));
    inner_.assign(n, float(std::max(0.0, boreDiameter) / 2));
    maxOuter_ = outer_[0];
    minInner_ = inner_[0];
    refreshBlocks(0, long(n) - 1);
}

namespace {
const int kBlockShift = 6;
}

void LatheStock::refreshBlocks(long i0, long i1) {
    size_t nb = ((outer_.size() - 1) >> kBlockShift) + 1;
    if (blockOuter_.size() != nb) {
        blockOuter_.assign(nb, 0);
        blockInner_.assign(nb, 0);
        i0 = 0;
        i1 = long(outer_.size()) - 1;
    }
    for (long b = i0 >> kBlockShift; b <= (i1 >> kBlockShift); ++b) {
        size_t s0 = size_t(b) << kBlockShift, s1 = std::min(outer_.size(), s0 + (size_t(1) << kBlockShift));
        float hi = outer_[s0], lo = inner_[s0];
        for (size_t i = s0 + 1; i < s1; ++i) {
            hi = std::max(hi, outer_[i]);
            lo = std::min(lo, inner_[i]);
        }
        blockOuter_[size_t(b)] = hi;
        blockInner_[size_t(b)] = lo;
    }
}

double LatheStock::outerAt(double z) const {
    double f = (zFace_ - z) / step_;
    if (f < 0 || f > double(outer_.size() - 1)) return -1;
    size_t i = size_t(f);
    if (i + 1 >= outer_.size()) return outer_.back();
    double t = f - double(i);
    return outer_[i] * (1 - t) + outer_[i + 1] * t;
}

void LatheStock::flip() {
    std::reverse(outer_.begin(), outer_.end());
    std::reverse(inner_.begin(), inner_.end());
    refreshBlocks(0, long(outer_.size()) - 1);
    ++version_;
}

// A piece of the swept path: the tool point at (r, z); updates the samples it covers.
// Returns false when a rapid piece touches material (nothing is changed then).
static bool coverSample(std::vector<float>& outer, std::vector<float>& inner, size_t i, double depth,
                        bool internal, bool rapid, bool& changed) {
    float& o = outer[i];
    float& in = inner[i];
    if (o <= in + kEps) return true;   // no material at this z
    if (!internal) {
        if (depth < o - kEps) {
            if (rapid) return false;
            o = float(std::max(depth, double(in)));
            if (o < in) o = in;
            changed = true;
        }
    } else {
        if (depth > in + kEps) {
            if (rapid) return false;
            in = float(std::min(depth, double(o)));
            changed = true;
        }
    }
    return true;
}

bool LatheStock::holderTouches(const Vec3& p, const ToolInfo& tool) const {
    if (tool.holderClearance <= 0 || tool.holderWidth <= 0 || tool.internal || tool.drill) return false;
    double rh = p.x + tool.holderClearance;
    double f0 = (zFace_ - (p.z + tool.holderWidth)) / step_, f1 = (zFace_ - p.z) / step_;
    long i0 = std::max(0L, long(std::ceil(f0 - 1e-9))), i1 = std::min(long(outer_.size()) - 1, long(std::floor(f1 + 1e-9)));
    for (long i = i0; i <= i1; ++i)
        if (outer_[size_t(i)] > inner_[size_t(i)] + kEps && outer_[size_t(i)] > rh + kEps) return true;
    return false;
}

double LatheStock::sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) {
    contact_ = Contact::None;
    if (outer_.empty()) return 1;
    for (double v : {a.x, a.z, b.x, b.z})
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return 1;   // no such place on a lathe
    if (tool.edge.kind != EdgeKind::Nose && tool.edge.kind != EdgeKind::Ball && tool.edge.kind != EdgeKind::Bull)
        return shapedSweep(a, b, rapid, tool);
    if (chuck_) {
        // a tool known only by its point: the point and the holder's rectangle against the jaws
        Outline pt, holder;
        pt.add(0, 0);
        if (tool.holderClearance > 0 && tool.holderWidth > 0 && !tool.internal && !tool.drill) {
            for (double hz : {0.0, tool.holderWidth})
                for (double hx : {tool.holderClearance, tool.holderClearance + 60}) holder.add(hz, hx);
            holder.sort();
        }
        auto hits = [&](double t, Contact& what) {
            Vec3 p = a + (b - a) * t;
            if (chuckHit(pt, a.z, a.x, p.z, p.x)) { what = Contact::ChuckTool; return true; }
            if (holder.n && chuckHit(holder, a.z, a.x, p.z, p.x)) { what = Contact::ChuckHolder; return true; }
            return false;
        };
        Contact what = Contact::None;
        if (hits(1, what)) {
            double lo = 0, hi = 1;
            Contact w0;
            if (!hits(0, w0)) {
                for (int i = 0; i < 40 && hi - lo > 1e-7; ++i) {
                    double m = (lo + hi) / 2;
                    Contact w;
                    (hits(m, w) ? hi : lo) = m;
                }
            }
            Vec3 stop = a + (b - a) * lo;
            double f = lo > 0 ? legacySweep(a, stop, rapid, tool) : 0;
            if (f < 1) return f * lo;   // the material came first; contact_ says what
            contact_ = what;
            return lo;
        }
    }
    return legacySweep(a, b, rapid, tool);
}

double LatheStock::legacySweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) {
    if (tool.holderClearance > 0) {
        // The holder is checked every millimetre along the move and at its end, against the material
        // the insert has left (a feed cuts each piece first; a rapid cuts nothing).
        ToolInfo plain = tool;
        plain.holderClearance = 0;
        double len = std::hypot(b.x - a.x, b.z - a.z);
        long n = std::max(1L, std::min(100000L, long(std::ceil(len / 1.0))));
        for (long k = 1; k <= n; ++k) {
            Vec3 p0 = a + (b - a) * (double(k - 1) / double(n)), p1 = a + (b - a) * (double(k) / double(n));
            double f = legacySweep(p0, p1, rapid, plain);
            if (f < 1) return (double(k - 1) + f) / double(n);
            if (holderTouches(p1, tool)) {
                contact_ = Contact::Holder;
                return std::max(0.0, (double(k) - 0.5) / double(n));
            }
        }
        return 1;
    }
    bool internal = tool.internal || tool.tip == 1 || tool.tip == 2;
    double rn = std::max(0.0, tool.noseRadius);
    double len = std::hypot(b.x - a.x, b.z - a.z);
    // nose centre relative to the programmed point: beside the path under nose-radius
    // compensation, else from the imaginary tip
    double offR = internal ? -rn : rn, offZ = rn;
    if ((tool.compSide == 41 || tool.compSide == 42) && len > 1e-12) {
        double dz = (b.z - a.z) / len, dr = (b.x - a.x) / len;
        double side = tool.compSide == 41 ? 1 : -1;   // left of travel seen with Z right, X up
        offZ = -dr * rn * side;
        offR = dz * rn * side;
    }
    if (!rapid && !tool.drill) return feedSweep(a, b, internal, rn, offR, offZ);
    long n = std::max(1L, long(std::ceil(len / (step_ * 0.5))));
    n = std::min(n, kMaxPieces);
    bool changed = false;
    double zLast = zFace_ - double(outer_.size() - 1) * step_;
    auto idxRange = [&](double z0, double z1, long& i0, long& i1) {
        double lo = std::min(z0, z1), hi = std::max(z0, z1);
        if (hi < zLast - 1e-9 || lo > zFace_ + 1e-9) { i0 = 1; i1 = 0; return; }
        i0 = long(std::ceil((zFace_ - hi) / step_ - 1e-9));
        i1 = long(std::floor((zFace_ - lo) / step_ + 1e-9));
        i0 = std::max(0L, i0);
        i1 = std::min(long(outer_.size()) - 1, i1);
    };
    Vec3 prev = a;
    for (long k = 1; k <= n; ++k) {
        double t = double(k) / double(n);
        Vec3 p = a + (b - a) * t;
        long i0, i1;
        if (tool.drill) {
            double rd = tool.diameter / 2;
            idxRange(prev.z, p.z, i0, i1);
            for (long i = i0; i <= i1; ++i)
                if (!coverSample(outer_, inner_, size_t(i), rd, true, rapid, changed)) {
                    if (changed) ++version_;
                    contact_ = Contact::Tool;
                    return double(k - 1) / double(n);
                }
        } else if (rn <= 0) {
            idxRange(prev.z, p.z, i0, i1);
            double dz = p.z - prev.z;
            for (long i = i0; i <= i1; ++i) {
                double zi = zFace_ - double(i) * step_;
                double r;
                if (std::fabs(dz) < 1e-12) r = internal ? std::max(prev.x, p.x) : std::min(prev.x, p.x);
                else r = prev.x + (p.x - prev.x) * (zi - prev.z) / dz;
                if (!coverSample(outer_, inner_, size_t(i), r, internal, rapid, changed)) {
                    if (changed) ++version_;
                    contact_ = Contact::Tool;
                    return double(k - 1) / double(n);
                }
            }
        } else {
            double cx = p.x + offR, cz = p.z + offZ;
            idxRange(cz - rn, cz + rn, i0, i1);
            for (long i = i0; i <= i1; ++i) {
                double zi = zFace_ - double(i) * step_;
                double dz = zi - cz;
                double h = std::sqrt(std::max(0.0, rn * rn - dz * dz));
                double r = internal ? cx + h : cx - h;
                if (!coverSample(outer_, inner_, size_t(i), r, internal, rapid, changed)) {
                    if (changed) ++version_;
                    contact_ = Contact::Tool;
                    return double(k - 1) / double(n);
                }
            }
        }
        prev = p;
    }
    if (changed) ++version_;
    return 1;
}

// A feed move removes everything beyond the swept tool at each sample: the segment itself for a
// sharp tool, else the capsule the nose circle sweeps (its end circles and its two sides). One
// pass over the samples the move covers, however long the move.
double LatheStock::feedSweep(const Vec3& a, const Vec3& b, bool internal, double rn, double offR, double offZ) {
    bool changed = false;
    double zLast = zFace_ - double(outer_.size() - 1) * step_;
    double c0x = a.x, c0z = a.z, c1x = b.x, c1z = b.z;
    if (rn > 0) { c0x += offR; c0z += offZ; c1x += offR; c1z += offZ; }
    double lo = std::min(c0z, c1z) - std::max(0.0, rn), hi = std::max(c0z, c1z) + std::max(0.0, rn);
    if (hi < zLast - 1e-9 || lo > zFace_ + 1e-9) return 1;
    long i0 = std::max(0L, long(std::ceil((zFace_ - hi) / step_ - 1e-9)));
    long i1 = std::min(long(outer_.size()) - 1, long(std::floor((zFace_ - lo) / step_ + 1e-9)));
    double dx = c1x - c0x, dz = c1z - c0z, len = std::hypot(dx, dz);
    // the capsule's sides: the segment moved by rn along both normals
    double nx = 0, nz = 0;
    if (rn > 0 && len > 1e-12) { nx = -dz / len * rn; nz = dx / len * rn; }
    const double inf = std::numeric_limits<double>::infinity();
    for (long i = i0; i <= i1; ++i) {
        double z = zFace_ - double(i) * step_;
        double best = internal ? -inf : inf;
        auto take = [&](double r) { best = internal ? std::max(best, r) : std::min(best, r); };
        if (rn <= 0) {
            if (std::fabs(dz) < 1e-12) take(internal ? std::max(c0x, c1x) : std::min(c0x, c1x));
            else take(c0x + dx * std::max(0.0, std::min(1.0, (z - c0z) / dz)));
        } else {
            for (int e = 0; e < 2; ++e) {
                double cx = e ? c1x : c0x, cz = e ? c1z : c0z, d = z - cz;
                if (std::fabs(d) <= rn + 1e-9) {
                    double h = std::sqrt(std::max(0.0, rn * rn - d * d));
                    take(internal ? cx + h : cx - h);
                }
            }
            if (std::fabs(dz) > 1e-12) {
                for (int side = -1; side <= 1; side += 2) {
                    double t = (z - (c0z + side * nz)) / dz;
                    if (t >= -1e-12 && t <= 1 + 1e-12) take(c0x + side * nx + dx * t);
                }
            }
        }
        if (best == inf || best == -inf) continue;
        coverSample(outer_, inner_, size_t(i), best, internal, false, changed);
    }
    if (changed) ++version_;
    return 1;
}

// ---- whole-tool sweeps ------------------------------------------------------------------------

const char* contactText(Contact c) { return c == Contact::None ? nullptr : alarmText(collisionAlarm(c, false)); }

int collisionAlarm(Contact c, bool manual) {
    switch (c) {
    case Contact::None: return ALM_NONE;
    case Contact::Tool: return manual ? ALM_MANUAL_COLLISION : ALM_RAPID_COLLISION;
    case Contact::Holder: return ALM_HOLDER_COLLISION;
    case Contact::Bar: return ALM_BAR_COLLISION;
    case Contact::ChuckTool: return ALM_CHUCK_COLLISION;
    case Contact::ChuckHolder: return ALM_HOLDER_CHUCK_COLLISION;
    case Contact::Table: return ALM_TABLE_COLLISION;
    }
    return ALM_NONE;
}

void Outline::sort() {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && (z[j] < z[j - 1] || (z[j] == z[j - 1] && x[j] < x[j - 1])); --j) {
            std::swap(z[j], z[j - 1]);
            std::swap(x[j], x[j - 1]);
        }
}

namespace {
const double kDeg = 3.14159265358979323846 / 180;
// The bar of an inner tool lies this far below the insert's point.
double barClearance(double insert) { return std::max(1.0, std::min(5.0, 0.3 * insert)); }
// The insert stands this far proud of its holder's side.
const double kHolderSide = 0.05;
} // namespace

LatheToolShape latheToolShape(const ToolInfo& t) {
    LatheToolShape s;
    const ToolEdge& e = t.edge;
    s.internal = t.internal || t.tip == 1 || t.tip == 2;
    double rn = std::max(0.0, t.noseRadius);
    Outline& o = s.edge;
    // Built as an outer tool cutting towards the chuck (x away from the axis, z towards the face)
    // with the imaginary tip at the origin, then turned over for inner and back-turning tools.
    auto arc = [&o](double cz, double cx, double r, double a0, double a1) {   // directions: x cos, z sin
        int n = std::max(1, int(std::ceil((a1 - a0) / 11.25)));
        for (int k = 0; k <= n; ++k) {
            double a = (a0 + (a1 - a0) * k / n) * kDeg;
            o.add(cz + r * std::sin(a), cx + r * std::cos(a));
        }
        // the nose's extremes exactly: they leave the diameter and the face
        for (int q = int(std::ceil(a0 / 90)); q * 90 < a1; ++q) {
            int m = ((q % 4) + 4) % 4;
            o.add(cz + r * (m == 1 ? 1 : m == 3 ? -1 : 0), cx + r * (m == 0 ? 1 : m == 2 ? -1 : 0));
        }
    };
    double insert = e.size > 0 ? e.size : 8;
    switch (e.kind) {
    case EdgeKind::Insert:
    case EdgeKind::Neutral: {
        double th = std::max(20.0, std::min(120.0, e.angle > 0 ? e.angle : 55));
        // main edge 3 degrees past square to the feed, the trailing edge clear of the finished face
        double a1 = e.kind == EdgeKind::Neutral ? -th / 2 : e.approachFace ? 87 - th : std::min(3.0, 87 - th);
        double a2 = a1 + th;
        double L = insert;
        double rr = std::min(rn, 0.4 * L * std::tan(th / 2 * kDeg));
        double vd = rr / std::sin(th / 2 * kDeg), bis = (a1 + a2) / 2 * kDeg;
        double vz = rr - std::sin(bis) * vd, vx = rr - std::cos(bis) * vd;   // the sharp corner
        if (rr > 0) arc(rr, rr, rr, a2 + 90, a1 + 270);
        else o.add(vz, vx);
        double u1z = std::sin(a1 * kDeg), u1x = std::cos(a1 * kDeg), u2z = std::sin(a2 * kDeg), u2x = std::cos(a2 * kDeg);
        o.add(vz + L * u1z, vx + L * u1x);
        o.add(vz + L * (u1z + u2z), vx + L * (u1x + u2x));
        o.add(vz + L * u2z, vx + L * u2x);
        s.nose = rr;
        break;
    }
    case EdgeKind::Blade: {
        double w = e.width > 0 ? e.width : 3, h = e.size > 0 ? e.size : 12;
        double rr = std::min(rn, 0.45 * w);
        if (rr > 0) {
            arc(rr, rr, rr, 180, 270);
            arc(w - rr, rr, rr, 90, 180);
        } else {
            o.add(0, 0);
            o.add(w, 0);
        }
        o.add(0, h);
        o.add(w, h);
        s.nose = rr;
        break;
    }
    case EdgeKind::Point: {
        double th = std::max(20.0, std::min(150.0, e.angle > 0 ? e.angle : 60));
        double h = insert, hw = h * std::tan(th / 2 * kDeg);
        o.add(0, 0);
        o.add(-hw, h);
        o.add(hw, h);
        break;
    }
    case EdgeKind::Round: {
        double r = e.size > 0 ? e.size / 2 : std::max(rn, 3.0);
        arc(r, r, r, 0, 360);
        s.nose = r;
        break;
    }
    case EdgeKind::Drill: {
        double r = t.diameter > 0 ? t.diameter / 2 : 5;
        double th = std::max(60.0, std::min(180.0, e.angle > 0 ? e.angle : 118));
        double cone = th >= 179.9 ? 0 : r / std::tan(th / 2 * kDeg);
        o.add(0, 0);
        // the body behind the point follows the point through its own hole
        for (double side : {-1.0, 1.0}) {
            o.add(cone, side * r);
            o.add(cone + 0.5, side * r);
        }
        s.internal = s.radial = true;
        break;
    }
    default:
        break;
    }
    bool flipX = s.internal && !s.radial;
    auto turn = [&](Outline& ol) {
        for (int i = 0; i < ol.n; ++i) {
            if (flipX) ol.x[i] = -ol.x[i];
            if (e.mirrored) ol.z[i] = -ol.z[i];
        }
        ol.sort();
    };
    turn(o);
    auto rect = [](Outline& ol, double z0, double z1, double x0, double x1) {
        ol.add(z0, x0); ol.add(z0, x1); ol.add(z1, x0); ol.add(z1, x1);
    };
    if (!s.internal && t.holderClearance > 0 && t.holderWidth > 0)
        rect(s.holder, kHolderSide, t.holderWidth, t.holderClearance, t.holderClearance + 60);
    if (s.internal && !s.radial && t.barDiameter > 0) {
        double c = barClearance(insert), start = 0.5 + s.nose;
        double len = t.barLength > 0 ? std::min(t.barLength, 400.0) : 120;
        // built the right way up already: the bar lies below the point of an inner tool
        rect(s.bar, start, start + len, -(c + t.barDiameter), -c);
        if (e.mirrored) for (int i = 0; i < s.bar.n; ++i) s.bar.z[i] = -s.bar.z[i];
        s.bar.sort();
    }
    if (s.holder.n) {
        if (e.mirrored) for (int i = 0; i < s.holder.n; ++i) s.holder.z[i] = -s.holder.z[i];
        s.holder.sort();
    }
    return s;
}

// One side of the convex region an outline sweeps along a straight move: the lower chain (least
// x at each z) or the upper one, as a polyline in increasing z.
struct LatheStock::Chain {
    int n = 0;
    bool upper = false;
    double z[2 * Outline::kMax], x[2 * Outline::kMax];

    void build(const Outline& o, double az, double ax, double bz, double bx, bool up) {
        upper = up;
        n = 0;
        int i = 0, j = 0;
        auto push = [this](double pz, double px) {
            while (n >= 2) {
                double c = (z[n - 1] - z[n - 2]) * (px - x[n - 2]) - (x[n - 1] - x[n - 2]) * (pz - z[n - 2]);
                if (upper ? c < 0 : c > 0) break;
                --n;
            }
            z[n] = pz;
            x[n] = px;
            ++n;
        };
        // both copies are sorted like the outline: merge them
        while (i < o.n || j < o.n) {
            bool takeA = j >= o.n || (i < o.n && (o.z[i] + az < o.z[j] + bz ||
                                                 (o.z[i] + az == o.z[j] + bz && o.x[i] + ax <= o.x[j] + bx)));
            if (takeA) { push(o.z[i] + az, o.x[i] + ax); ++i; }
            else { push(o.z[j] + bz, o.x[j] + bx); ++j; }
        }
        // at equal z at either end keep the extreme point only
        if (n >= 2 && z[1] - z[0] < 1e-12 && (upper ? x[1] > x[0] : x[1] < x[0])) {
            for (int k = 1; k < n; ++k) { z[k - 1] = z[k]; x[k - 1] = x[k]; }
            --n;
        }
    }
    // The z range where the chain is beyond 'bound' (below it for a lower chain, above for an upper).
    bool rangeBeyond(double bound, double& za, double& zb) const {
        auto in = [&](int k) { return upper ? x[k] > bound : x[k] < bound; };
        int first = -1, last = -1;
        for (int k = 0; k < n; ++k)
            if (in(k)) { if (first < 0) first = k; last = k; }
        if (first < 0) return false;
        auto cross = [&](int p, int q) {
            double d = x[q] - x[p];
            return std::fabs(d) < 1e-15 ? z[q] : z[p] + (z[q] - z[p]) * (bound - x[p]) / d;
        };
        za = first == 0 ? z[0] : cross(first - 1, first);
        zb = last == n - 1 ? z[n - 1] : cross(last, last + 1);
        return true;
    }
};

namespace {
// Walks a chain downwards in z, as the stock's samples go.
struct Walk {
    const double *z, *x;
    int n, k;
    bool upper;
    template <class C> explicit Walk(const C& c) : z(c.z), x(c.x), n(c.n), k(c.n - 2), upper(c.upper) {}
    bool at(double zs, double& r) {
        if (n < 1 || zs < z[0] - 1e-9 || zs > z[n - 1] + 1e-9) return false;
        if (n == 1) { r = x[0]; return true; }
        while (k > 0 && z[k] > zs + 1e-9) --k;
        double dz = z[k + 1] - z[k];
        if (dz < 1e-9) r = upper ? std::max(x[k], x[k + 1]) : std::min(x[k], x[k + 1]);
        else r = x[k] + (x[k + 1] - x[k]) * std::max(0.0, std::min(1.0, (zs - z[k]) / dz));
        return true;
    }
};
} // namespace

// Calls f(i, r) for the samples i0..i1 under the chain, r the chain's x there, going down in z
// block by block; skip(block, least r, largest r) passes over blocks where nothing can happen. f
// returns false to stop (scanChain then returns false).
template <class Skip, class F>
bool scanChain(const LatheStock::Chain& c, double zFace, double step, long i0, long i1, Skip skip, F f) {
    long last = i0 - 1;
    for (int k = c.n - 2; k >= 0; --k) {
        double z0 = c.z[k], z1 = c.z[k + 1], dzE = z1 - z0;
        long a = std::max(std::max(last + 1, i0), long(std::ceil((zFace - z1) / step - 1e-9)));
        long b = std::min(i1, long(std::floor((zFace - z0) / step + 1e-9)));
        if (a > b) continue;
        bool flat = dzE <= 1e-12;
        double x0 = c.x[k], slope = flat ? 0 : (c.x[k + 1] - c.x[k]) / dzE;
        if (flat) x0 = c.upper ? std::max(c.x[k], c.x[k + 1]) : std::min(c.x[k], c.x[k + 1]);
        auto val = [&](long i) { return x0 + slope * (zFace - double(i) * step - z0); };
        for (long s0 = a; s0 <= b;) {
            long blk = s0 >> kBlockShift;
            long s1 = std::min(b, ((blk + 1) << kBlockShift) - 1);
            double ra = val(s0), rb = val(s1);
            if (!skip(size_t(blk), std::min(ra, rb), std::max(ra, rb)))
                for (long i = s0; i <= s1; ++i)
                    if (!f(i, val(i))) return false;
            s0 = s1 + 1;
        }
        last = b;
    }
    return true;
}

void LatheStock::indexRange(double zlo, double zhi, long& i0, long& i1) const {
    double zLast = zFace_ - double(outer_.size() - 1) * step_;
    if (!(zhi >= zLast - 1e-9 && zlo <= zFace_ + 1e-9)) { i0 = 1; i1 = 0; return; }   // also NaN
    double last = double(outer_.size() - 1);
    i0 = long(std::max(0.0, std::ceil((zFace_ - std::min(zhi, zFace_)) / step_ - 1e-9)));
    i1 = long(std::min(last, std::floor((zFace_ - std::max(zlo, zLast)) / step_ + 1e-9)));
}

// The region the outline sweeps from (az, ax) to (bz, bx) reaches into the jaws.
bool LatheStock::chuckHit(const Outline& o, double az, double ax, double bz, double bx) const {
    if (!chuck_ || o.n == 0) return false;
    if (o.z[0] + std::min(az, bz) > chuckZ_ - kEps) return false;
    // the swept region on the chuck side of the face spans these x: it meets the ring where
    // that span overlaps the ring's on either side of the axis
    Chain c;
    double ext[2] = {0, 0};
    for (int up = 0; up < 2; ++up) {
        c.build(o, az, ax, bz, bx, up == 1);
        double e = up ? -1e300 : 1e300;
        bool any = false;
        for (int k = 0; k < c.n; ++k) {
            if (c.z[k] <= chuckZ_) {
                e = up ? std::max(e, c.x[k]) : std::min(e, c.x[k]);
                any = true;
            }
            if (k + 1 < c.n && (c.z[k] - chuckZ_) * (c.z[k + 1] - chuckZ_) < 0) {
                double xv = c.x[k] + (c.x[k + 1] - c.x[k]) * (chuckZ_ - c.z[k]) / (c.z[k + 1] - c.z[k]);
                e = up ? std::max(e, xv) : std::min(e, xv);
                any = true;
            }
        }
        if (!any) return false;
        ext[up] = e;
    }
    auto overlaps = [&](double lo, double hi) { return ext[0] < hi - kEps && ext[1] > lo + kEps; };
    return overlaps(chuckIn_, chuckOut_) || overlaps(-chuckOut_, -chuckIn_);
}

double LatheStock::shapedSweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) {
    const ToolEdge& e = tool.edge;
    if (e.kind != shapeEdge_.kind || e.angle != shapeEdge_.angle || e.size != shapeEdge_.size ||
        e.width != shapeEdge_.width || e.approachFace != shapeEdge_.approachFace || e.mirrored != shapeEdge_.mirrored ||
        tool.noseRadius != shapeNose_ || tool.holderClearance != shapeHolder_[0] || tool.holderWidth != shapeHolder_[1] ||
        tool.barDiameter != shapeBar_[0] || tool.barLength != shapeBar_[1] || tool.diameter != shapeBar_[2] ||
        (tool.internal || tool.tip == 1 || tool.tip == 2) != shapeInternal_) {
        shape_ = latheToolShape(tool);
        shapeEdge_ = e;
        shapeNose_ = tool.noseRadius;
        shapeHolder_[0] = tool.holderClearance;
        shapeHolder_[1] = tool.holderWidth;
        shapeBar_[0] = tool.barDiameter;
        shapeBar_[1] = tool.barLength;
        shapeBar_[2] = tool.diameter;
        shapeInternal_ = tool.internal || tool.tip == 1 || tool.tip == 2;
    }
    const LatheToolShape& s = shape_;
    bool up = s.internal;   // the edge cuts with its upper side (bores) or its lower side
    // under nose-radius compensation the nose centre runs beside the path instead of at the
    // imaginary tip's offset: the whole tool moves with it
    double sz = 0, sx = 0, rn = s.nose;
    double len = std::hypot(b.x - a.x, b.z - a.z);
    if ((tool.compSide == 41 || tool.compSide == 42) && len > 1e-12 && rn > 0) {
        double side = tool.compSide == 41 ? 1 : -1;
        sz = -(b.x - a.x) / len * rn * side - (e.mirrored ? -rn : rn);
        sx = (b.z - a.z) / len * rn * side - (up ? -rn : rn);
    }
    double az = a.z + sz, ax = a.x + sx, dz = b.z - a.z, dx = b.x - a.x;
    double limit = 1;
    Contact hit = Contact::None;
    // where the move first touches, when the whole of it up to 'limit' does: touching means
    // overlapping by the tolerance, so the stop backs off by as much again
    double from = 0;   // the sweeps below begin at this fraction of the move
    auto bisect = [&](auto touches) {
        double lo = 0, hi = limit;
        if (touches(0.0)) {
            // touching where it starts (the work or the tool changed under it): it may leave
            // when it ends clear
            from = 1;
            bool stays = touches(1.0);
            from = 0;
            return stays ? 0.0 : -1.0;
        }
        for (int i = 0; i < 40 && hi - lo > 1e-7; ++i) {
            double m = (lo + hi) / 2;
            (touches(m) ? hi : lo) = m;
        }
        return len > kEps ? std::max(0.0, lo - kEps / len) : 0.0;
    };
    if (chuck_) {
        auto jaws = [&](double t, Contact& what) {
            double pz = az + dz * t, px = ax + dx * t, fz = az + dz * from, fx = ax + dx * from;
            if (chuckHit(s.edge, fz, fx, pz, px)) { what = Contact::ChuckTool; return true; }
            if (chuckHit(s.holder, fz, fx, pz, px) || chuckHit(s.bar, fz, fx, pz, px)) {
                what = Contact::ChuckHolder;
                return true;
            }
            return false;
        };
        Contact what;
        if (jaws(1, what)) {
            double t = bisect([&](double t) { Contact w; return jaws(t, w); });
            if (t >= 0) {
                limit = t;
                hit = what;
            }
        }
    }
    Chain cut, body, bodyUp;
    // blocks the edge cannot cut into
    auto noCut = [&](size_t blk, double rmin, double rmax) {
        return up ? rmax <= blockInner_[blk] + kEps : rmin >= blockOuter_[blk] - kEps;
    };
    // the edge's chain over the move's first t; false when it reaches no material at all
    auto edgeChain = [&](double t, double& za, double& zb) {
        cut.build(s.edge, az + dz * from, ax + dx * from, az + dz * t, ax + dx * t, up);
        return cut.rangeBeyond(up ? minInner_ - kEps : maxOuter_ + kEps, za, zb);
    };
    if (rapid) {
        auto touches = [&](double t) {
            double za, zb;
            if (!edgeChain(t, za, zb)) return false;
            long i0, i1;
            indexRange(za, zb, i0, i1);
            return !scanChain(cut, zFace_, step_, i0, i1, noCut, [&](long i, double r) {
                double o = outer_[size_t(i)], in = inner_[size_t(i)];
                return o <= in + kEps || !(up ? r > in + kEps : r < o - kEps);
            });
        };
        if (touches(limit)) {
            double t = bisect(touches);
            if (t >= 0) {
                limit = t;
                hit = Contact::Tool;
            }
        }
    }
    // the bodies against what the edge leaves of the material
    for (int which = 0; which < 2; ++which) {
        const Outline& ol = which ? s.bar : s.holder;
        if (!ol.n) continue;
        auto touches = [&](double t) {
            double pz = az + dz * t, px = ax + dx * t, fz = az + dz * from, fx = ax + dx * from;
            body.build(ol, fz, fx, pz, px, false);
            double za, zb;
            if (which == 0) {
                if (!body.rangeBeyond(maxOuter_ + kEps, za, zb)) return false;
            } else {
                bodyUp.build(ol, fz, fx, pz, px, true);
                za = body.z[0];
                zb = body.z[body.n - 1];
            }
            double cza, czb;
            bool cuts = !rapid && edgeChain(t, cza, czb);
            long i0, i1;
            indexRange(za, zb, i0, i1);
            if (which == 0) {
                Walk wc(cut);
                return !scanChain(body, zFace_, step_, i0, i1,
                                  [&](size_t blk, double rmin, double) { return rmin >= blockOuter_[blk] - kEps; },
                                  [&](long i, double lo) {
                                      double o = outer_[size_t(i)], in = inner_[size_t(i)], c;
                                      if (cuts && wc.at(zAt(size_t(i)), c)) o = std::min(o, std::max(c, in));
                                      return o <= in + kEps || lo >= o - kEps;
                                  });
            }
            Walk w(body), wu(bodyUp), wc(cut);
            for (long i = i0; i <= i1; ++i) {
                double z = zAt(size_t(i)), o = outer_[size_t(i)], in = inner_[size_t(i)], c;
                if (cuts && wc.at(z, c)) {
                    if (up) in = std::max(in, std::min(c, o));
                    else o = std::min(o, std::max(c, in));
                }
                if (o <= in + kEps) continue;
                double lo, hi;
                if (!w.at(z, lo)) continue;
                if (which == 0) {
                    if (lo < o - kEps) return true;
                } else {
                    if (!wu.at(z, hi)) continue;
                    double rmax = std::max(std::fabs(lo), std::fabs(hi));
                    double rmin = lo < 0 && hi > 0 ? 0 : std::min(std::fabs(lo), std::fabs(hi));
                    if (rmax > in + kEps && rmin < o - kEps) return true;
                }
            }
            return false;
        };
        if (touches(limit)) {
            double t = bisect(touches);
            if (t >= 0) {
                limit = t;
                hit = which ? Contact::Bar : Contact::Holder;
            }
        }
    }
    if (!rapid && limit > 0) {
        double za, zb;
        if (edgeChain(limit, za, zb)) {
            long i0, i1;
            indexRange(za, zb, i0, i1);
            bool changed = false;
            long lo = i1 + 1, hi = i0 - 1;
            scanChain(cut, zFace_, step_, i0, i1, noCut, [&](long i, double r) {
                bool c = false;
                coverSample(outer_, inner_, size_t(i), r, up, false, c);
                if (c) {
                    changed = true;
                    lo = std::min(lo, i);
                    hi = std::max(hi, i);
                }
                return true;
            });
            if (changed) {
                refreshBlocks(lo, hi);
                ++version_;
            }
        }
    }
    contact_ = hit;
    return hit == Contact::None ? 1 : limit;
}

MillStock::MillStock(double x0, double y0, double sizeX, double sizeY, double bottom, double top, double cell)
    : x0_(x0), y0_(y0), bottom_(bottom), cell_(cell > 0 ? cell : 0.5) {
    nx_ = std::max(1, int(std::ceil(std::max(0.0, sizeX) / cell_)));
    ny_ = std::max(1, int(std::ceil(std::max(0.0, sizeY) / cell_)));
    h_.assign(size_t(nx_) * size_t(ny_), float(top));
}

double MillStock::heightAt(double x, double y) const {
    int i = int(std::floor((x - x0_) / cell_)), j = int(std::floor((y - y0_) / cell_));
    if (i < 0 || j < 0 || i >= nx_ || j >= ny_) return bottom_;
    return h_[size_t(j) * size_t(nx_) + size_t(i)];
}

// The cutter's bottom at distance d from its axis, above its point: flat, ball, bull nose (corner
// radius) or a drill's cone. Negative when d is beyond the cutter.
static double cutterLift(double d, double radius, const ToolInfo& tool) {
    if (d > radius + 1e-12) return -1;
    switch (tool.edge.kind) {
    case EdgeKind::Ball: return radius - std::sqrt(std::max(0.0, radius * radius - d * d));
    case EdgeKind::Bull: {
        double rc = std::min(std::max(0.0, tool.noseRadius), radius), flat = radius - rc;
        if (d <= flat) return 0;
        double u = d - flat;
        return rc - std::sqrt(std::max(0.0, rc * rc - u * u));
    }
    case EdgeKind::Drill: {
        double th = std::max(60.0, std::min(180.0, tool.edge.angle > 0 ? tool.edge.angle : 118));
        return th >= 179.9 ? 0 : d / std::tan(th / 2 * kDeg);
    }
    default: return 0;
    }
}

bool MillStock::cutAt(double x, double y, double z, const ToolInfo& tool, bool rapid) {
    double radius = tool.diameter / 2;
    double r = std::max(radius, cell_ * 0.5);
    int i0 = int(std::floor((x - r - x0_) / cell_)), i1 = int(std::floor((x + r - x0_) / cell_));
    int j0 = int(std::floor((y - r - y0_) / cell_)), j1 = int(std::floor((y + r - y0_) / cell_));
    i0 = std::max(i0, 0); j0 = std::max(j0, 0);
    i1 = std::min(i1, nx_ - 1); j1 = std::min(j1, ny_ - 1);
    bool shaped = tool.edge.kind == EdgeKind::Ball || tool.edge.kind == EdgeKind::Bull || tool.edge.kind == EdgeKind::Drill;
    // The cell under the point: a tool thinner than a cell (no diameter, a point between cell
    // centres) still meets the block there.
    const int ip = int(std::floor((x - x0_) / cell_)), jp = int(std::floor((y - y0_) / cell_));
    bool changed = false;
    for (int pass = rapid ? 0 : 1; pass < 2; ++pass) {
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                double cx = x0_ + (i + 0.5) * cell_, cy = y0_ + (j + 0.5) * cell_;
                double d2 = (cx - x) * (cx - x) + (cy - y) * (cy - y);
                const bool within = d2 <= r * r;
                if (!within && !(i == ip && j == jp)) continue;
                double lift = shaped && within ? cutterLift(std::sqrt(d2), r, tool) : 0;
                if (lift < 0) continue;
                float zf = float(std::max(z + lift, bottom_));
                float& h = h_[size_t(j) * size_t(nx_) + size_t(i)];
                if (h > zf + kEps) {
                    if (pass == 0) return false;
                    h = zf;
                    changed = true;
                }
            }
    }
    if (changed) ++version_;
    return true;
}

double MillStock::sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) {
    double len = (b - a).norm();
    long n = std::max(1L, long(std::ceil(len / (cell_ * 0.5))));
    n = std::min(n, kMaxPieces);
    contact_ = Contact::None;
    // The table stops a point that comes down onto it where it reaches the table's top; the way
    // down to there still cuts. A point left below it (a lower block set since) may climb out.
    double limit = 1;
    if (table_ && b.z < tableZ_ - kEps && b.z < a.z) {
        limit = a.z > tableZ_ ? (a.z - tableZ_) / (a.z - b.z) : 0;
        contact_ = Contact::Table;
    }
    double before = 0;
    for (long k = 0; k <= n; ++k) {
        double t = std::min(limit, double(k) / double(n));
        Vec3 p = a + (b - a) * t;
        if (!cutAt(p.x, p.y, p.z, tool, rapid)) {
            contact_ = Contact::Tool;
            return before;
        }
        before = t;
        if (t >= limit) break;
    }
    return limit;
}

} // namespace nc
