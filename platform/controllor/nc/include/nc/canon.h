// Canonical machine commands: what the modal interpreter produces and every consumer (timed
// executor, instant runner, material model, time report) takes.
//
// Geometry is true geometry in millimetres in the work (absolute) coordinate system of the
// programmed point: on a lathe x is the RADIUS (programs and displays use the diameter), y is 0.
// machine = position + offset, where offset is the sum of work offset, coordinate shift and tool
// offset in force for that command.
#pragma once
#include <cmath>
#include <string>
#include <vector>

namespace nc {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    double norm() const { return std::sqrt(x * x + y * y + z * z); }
};

enum class Cmd : unsigned char {
    Rapid,        // straight line at the rapid rate
    Feed,         // straight line at the feed
    ArcCW,        // circular arc, clockwise seen from the positive plane normal
    ArcCCW,
    Thread,       // straight line synchronised with the spindle, feed = lead per revolution
    Dwell,        // value = seconds
    SpindleCW,    // value = S word (rpm, or m/min with css)
    SpindleCCW,
    SpindleStop,
    SpindleSpeed, // new S while the spindle may run; value = S word
    CoolantOn,
    CoolantOff,
    ToolChange,   // ival = tool number, ival2 = offset number; offset updated
    OffsetChange, // offset vector changes (work offset, G50 shift, G43/G49); no motion
    Stop,         // M00
    OptionalStop, // M01
    End,          // M02/M30; ival = the M code
    ModalChange,  // modal text changed (display only); no motion
};

enum class FeedMode : unsigned char { PerMinute, PerRev };

struct Command {
    Cmd kind = Cmd::Rapid;
    unsigned char plane = 18;     // 17, 18, 19: arcs
    FeedMode feedMode = FeedMode::PerMinute;
    bool css = false;             // constant surface speed in force (S in m/min)
    int program = 0;              // index into Interpretation::programs
    int line = 0;                 // 0-based line of that program's text
    int blockN = -1;              // last N number seen (-1 none)
    long seq = 0;                 // count of the block that produced it (single block stops between)
    int ival = 0, ival2 = 0;      // motion: ival 28 a G28 move; 70-76 a move that cycle generated
    double value = 0;             // see Cmd
    double feed = 0;              // mm/min or mm/rev (lead for Thread)
    double spindleLimit = 0;      // G50 S clamp in force (0 = machine maximum)
    double spindleS = 0;          // S word in force
    Vec3 start, end;              // work coordinates of the programmed point
    Vec3 center;                  // arcs
    Vec3 offset;                  // machine = work + offset
    bool isMotion() const { return kind <= Cmd::Thread; }
    bool isArc() const { return kind == Cmd::ArcCW || kind == Cmd::ArcCCW; }
};

// Point on a motion command at path fraction t in [0,1].
Vec3 pointAt(const Command& c, double t);
// Path length of a motion command (mm).
double pathLength(const Command& c);

} // namespace nc
