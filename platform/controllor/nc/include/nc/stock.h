// Material removal models. Coordinates are those of the part (where the tool's point physically
// is, from the part's zero) in millimetres (lathe: x is the radius, z along the spindle axis, the
// stock's right face at zFace).
#pragma once
#include "nc/canon.h"
#include "nc/interp.h"
#include <vector>

namespace nc {

// What a move ran into, when a sweep returned less than all of it.
enum class Contact { None, Tool, Holder, Bar, ChuckTool, ChuckHolder, Table };
// The alarm text for a contact; null for None.
const char* contactText(Contact c);
// The alarm a contact raises: the tool's edge meets material only on a rapid (a program's) or a
// manual move; the bodies and the chuck stop any move, and each has its own number.
int collisionAlarm(Contact c, bool manual);

class Stock {
public:
    virtual ~Stock() = default;
    // The tool point moves a->b. Feed moves cut what the tool's edge sweeps; a rapid move stops
    // at the first contact with material, and any move stops where the holder or bar would touch
    // material or the tool would touch the chuck: returns the fraction of a->b that may be
    // travelled (1 = all of it); lastContact() says what stopped it.
    virtual double sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) = 0;
    // Bumped whenever material was removed (drawers re-read the samples when it changes).
    virtual unsigned version() const = 0;
    // What stopped the last sweep that returned less than 1.
    virtual Contact lastContact() const { return Contact::Tool; }
};

// A convex outline in the lathe's half-plane: z along the spindle axis, x the signed radius,
// relative to the tool's programmed point; points sorted by z, then x.
struct Outline {
    static const int kMax = 56;
    int n = 0;
    double z[kMax], x[kMax];
    void add(double pz, double px) { if (n < kMax) { z[n] = pz; x[n] = px; ++n; } }
    void sort();
};

// The outlines a lathe tool sweeps: the cutting edge (what removes material) and the bodies that
// must not touch it (holder of an outer tool, bar of an inner one).
struct LatheToolShape {
    Outline edge, holder, bar;
    bool internal = false;   // the edge removes from the bore outwards
    bool radial = false;     // drills: the edge spans both sides of the axis
    double nose = 0;         // radius of the nose circle the offsets refer to
};
// Builds the outlines of a tool from its magazine data (ToolInfo::edge and the body sizes).
LatheToolShape latheToolShape(const ToolInfo& tool);

// Lathe stock: outer and inner radius at z = zFace - i * step, i = 0..count-1.
class LatheStock : public Stock {
public:
    // diameter, length, bore diameter (0 = solid); the chuck side is zFace - length.
    LatheStock(double diameter, double length, double boreDiameter = 0, double zFace = 0, double step = 0.05);
    double sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) override;
    unsigned version() const override { return version_; }
    Contact lastContact() const override { return contact_; }
    // The chuck's jaws (or a flange plate): the ring from radius rIn to rOut on the chuck side of z
    // (work coordinates), which the tool and its bodies must not enter.
    void setChuck(double z, double rIn, double rOut) { chuck_ = true; chuckZ_ = z; chuckIn_ = rIn; chuckOut_ = rOut; }
    void clearChuck() { chuck_ = false; }

    double step() const { return step_; }
    double zFace() const { return zFace_; }
    size_t count() const { return outer_.size(); }
    double zAt(size_t i) const { return zFace_ - double(i) * step_; }
    const std::vector<float>& outer() const { return outer_; }   // radius; <= inner: no material
    const std::vector<float>& inner() const { return inner_; }
    // Outer radius at z (linear between samples), -1 outside the stock.
    double outerAt(double z) const;
    // The tool's holder (ToolInfo::holderClearance/holderWidth) overlaps material with the tip at p.
    bool holderTouches(const Vec3& p, const ToolInfo& tool) const;
    // Turns the part end for end: the chuck end becomes the face at zFace.
    void flip();

    struct Chain;

private:
    double feedSweep(const Vec3& a, const Vec3& b, bool internal, double rn, double offR, double offZ);
    double shapedSweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool);
    double legacySweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool);
    bool chuckHit(const Outline& o, double az, double ax, double bz, double bx) const;
    void indexRange(double zlo, double zhi, long& i0, long& i1) const;
    double zFace_, step_;
    std::vector<float> outer_, inner_;
    double maxOuter_ = 0, minInner_ = 0;   // bounds over the life of the stock: cuts only shrink it
    // per block of 64 samples, the largest outer and the smallest inner radius (at least: a cut
    // that does not refresh them leaves them still true bounds)
    std::vector<float> blockOuter_, blockInner_;
    void refreshBlocks(long i0, long i1);
    unsigned version_ = 1;
    Contact contact_ = Contact::None;
    bool chuck_ = false;
    double chuckZ_ = 0, chuckIn_ = 0, chuckOut_ = 0;
    ToolEdge shapeEdge_;                   // the tool the cached outlines were built for
    double shapeNose_ = -1, shapeHolder_[2] = {0, 0}, shapeBar_[3] = {0, 0, 0};
    bool shapeInternal_ = false;
    LatheToolShape shape_;
};

// Milling stock: top height over an x/y grid from (x0, y0), cell size 'cell'.
class MillStock : public Stock {
public:
    MillStock(double x0, double y0, double sizeX, double sizeY, double bottom, double top, double cell = 0.5);
    double sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) override;
    unsigned version() const override { return version_; }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    double cell() const { return cell_; }
    const std::vector<float>& heights() const { return h_; }
    double heightAt(double x, double y) const;
    Contact lastContact() const override { return contact_; }
    // The top of the machine's table under the block (part Z): no move may take the tool's point
    // below it, anywhere.
    void setTable(double z) { table_ = true; tableZ_ = z; }
    void clearTable() { table_ = false; }

private:
    bool cutAt(double x, double y, double z, const ToolInfo& tool, bool rapid);
    double x0_, y0_, bottom_, cell_;
    bool table_ = false;
    double tableZ_ = 0;
    Contact contact_ = Contact::None;
    int nx_, ny_;
    std::vector<float> h_;
    unsigned version_ = 1;
};

} // namespace nc
