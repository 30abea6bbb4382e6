#include "nc/stock.h"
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
    if (outer_.empty()) return 1;
    if (tool.holderClearance > 0) {
        // The holder is checked every millimetre along the move and at its end, against the material
        // the insert has left (a feed cuts each piece first; a rapid cuts nothing).
        ToolInfo plain = tool;
        plain.holderClearance = 0;
        double len = std::hypot(b.x - a.x, b.z - a.z);
        long n = std::max(1L, std::min(100000L, long(std::ceil(len / 1.0))));
        for (long k = 1; k <= n; ++k) {
            Vec3 p0 = a + (b - a) * (double(k - 1) / double(n)), p1 = a + (b - a) * (double(k) / double(n));
            double f = sweep(p0, p1, rapid, plain);
            if (f < 1) return (double(k - 1) + f) / double(n);
            if (holderTouches(p1, tool)) return std::max(0.0, (double(k) - 0.5) / double(n));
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

bool MillStock::cutAt(double x, double y, double z, double radius, bool rapid) {
    double r = std::max(radius, cell_ * 0.5);
    int i0 = int(std::floor((x - r - x0_) / cell_)), i1 = int(std::floor((x + r - x0_) / cell_));
    int j0 = int(std::floor((y - r - y0_) / cell_)), j1 = int(std::floor((y + r - y0_) / cell_));
    i0 = std::max(i0, 0); j0 = std::max(j0, 0);
    i1 = std::min(i1, nx_ - 1); j1 = std::min(j1, ny_ - 1);
    float zf = float(std::max(z, bottom_));
    bool changed = false;
    for (int pass = rapid ? 0 : 1; pass < 2; ++pass) {
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                double cx = x0_ + (i + 0.5) * cell_, cy = y0_ + (j + 0.5) * cell_;
                if ((cx - x) * (cx - x) + (cy - y) * (cy - y) > r * r) continue;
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
    double radius = tool.diameter / 2;
    for (long k = 0; k <= n; ++k) {
        Vec3 p = a + (b - a) * (double(k) / double(n));
        if (!cutAt(p.x, p.y, p.z, radius, rapid)) return double(std::max(0L, k - 1)) / double(n);
    }
    return 1;
}

} // namespace nc
