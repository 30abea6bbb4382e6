// Material removal models. Coordinates are work coordinates of the tool's programmed point in
// millimetres (lathe: x is the radius, z along the spindle axis, the stock's right face at zFace).
#pragma once
#include "nc/canon.h"
#include "nc/interp.h"
#include <vector>

namespace nc {

class Stock {
public:
    virtual ~Stock() = default;
    // The tool point moves a->b. Feed moves cut; a rapid move stops at the first contact with
    // material, and any move stops where the tool's holder would touch it: returns the fraction
    // of a->b that may be travelled (1 = all of it).
    virtual double sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) = 0;
    // Bumped whenever material was removed (drawers re-read the samples when it changes).
    virtual unsigned version() const = 0;
};

// Lathe stock: outer and inner radius at z = zFace - i * step, i = 0..count-1.
class LatheStock : public Stock {
public:
    // diameter, length, bore diameter (0 = solid); the chuck side is zFace - length.
    LatheStock(double diameter, double length, double boreDiameter = 0, double zFace = 0, double step = 0.05);
    double sweep(const Vec3& a, const Vec3& b, bool rapid, const ToolInfo& tool) override;
    unsigned version() const override { return version_; }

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

private:
    double cutPoint(double r, double z, const ToolInfo& tool, bool rapid);
    double feedSweep(const Vec3& a, const Vec3& b, bool internal, double rn, double offR, double offZ);
    double zFace_, step_;
    std::vector<float> outer_, inner_;
    unsigned version_ = 1;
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

private:
    bool cutAt(double x, double y, double z, double radius, bool rapid);
    double x0_, y0_, bottom_, cell_;
    int nx_, ny_;
    std::vector<float> h_;
    unsigned version_ = 1;
};

} // namespace nc
