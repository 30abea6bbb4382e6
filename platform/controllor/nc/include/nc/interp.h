// Modal interpreter: parsed blocks -> canonical commands.
//
// Language covered (word-address, one block per line):
//   Lathe (MachineKind::Lathe, plane G18, X in DIAMETER, U/W incremental X/Z, U in diameter):
//     G00 G01 G02 G03 (R or I/K, I/K incremental from the start, I as radius), G04 (X/U seconds,
//     P milliseconds), G18, G20/G21, G28 (via the given point to the reference position),
//     G32 (F = lead), G40/G41/G42 (the path stays the programmed one; the material model puts
//     the nose circle tangent to it, as a compensated path would cut), G50 (X/Z set
//     the coordinate system at the current point; S clamps the spindle under G96), G54-G59,
//     G70 P Q, G71 U R / P Q U W F (type I rough turning and boring), G72 W R / P Q U W F,
//     G73 U W R / P Q U W F, G76 P(mmrraa) Q R / X Z R P Q F, G90 / G92 / G94 (turning, thread,
//     facing cycles, R taper), G96/G97, G98/G99 (per minute / per revolution, G99 at start).
//   Milling (MachineKind::Mill, X/Y/Z absolute under G90, incremental under G91):
//     G00-G03 in G17/G18/G19 (R or I/J/K), G04, G20/G21, G28, G40/G41/G42 (modal only),
//     G43 H / G49 tool length, G54-G59, G80, G81, G83 (Q peck) with G98/G99 return level,
//     G90/G91, G94/G95.
//   M00 M01 M02 M03 M04 M05 M06 (mill tool change) M08 M09 M30 M98 (P program, L count, or the
//   long P form with the count before a 4-digit program number: "P21000") M99. S, F, T ("T0101": tool 01 with
//   offset 01; "T0100" cancels the offset; on a mill T preselects and M06 changes; a tool the
//   owner's turret or magazine cannot call is refused at its block, Providers::toolCallable).
// Left out: macros and variables, G10, polar/cylindrical interpolation, the offset tool path of
//   nose-radius and cutter-radius compensation (positions show the programmed path; milling
//   G41/G42 do not change what is cut), G71/G72 type II pockets (alarm), chamfering in thread
//   cycles, multiple M codes in one block, G65/G66, G92 coordinate setting on mills, G80-G89
//   other than G81/G83, inverse-time feed.
// Numbers: "X10" and "X10." both mean 10 mm (or inch under G20); the dwell P and the G76 P/Q
//   depths without a decimal point are milliseconds / micrometres. G76 P: mmrraa (finishing
//   passes, chamfer ignored, tool angle for the flank infeed).
// Program flow: blocks run top to bottom; M99 in a subprogram returns to the caller; M99 in the
// main program, M02 and M30 end the run. A program without any block is refused
// (ALM_EMPTY_PROGRAM); one that runs off its last line without an end code ends with
// ALM_NO_PROGRAM_END from the machine (not in MDI). Every run has a step budget
// (MachineConfig::stepBudget blocks, every subprogram call counting as one, and
// MachineConfig::maxCommands commands); an endless subprogram loop stops with ALM_STEP_LIMIT.
// Units at this interface: on a lathe every X value that crosses it (MachineConfig limits,
// reference and home, ToolInfo offsets, work offsets, positions reported by the executor) is a
// DIAMETER, as the operator sees it; canonical commands alone hold the radius.
#pragma once
#include "nc/alarm.h"
#include "nc/canon.h"
#include "nc/program.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nc {

enum class MachineKind { Lathe, Mill };

struct MachineConfig {
    MachineKind kind = MachineKind::Lathe;
    double rapidRate[3] = {6000, 6000, 8000};  // mm/min per axis (X, Y, Z; lathe X in radius)
    double maxFeed = 5000;                     // mm/min clamp of programmed feeds
    double minLimit[3] = {-1e9, -1e9, -1e9};    // machine coordinates
    double maxLimit[3] = {1e9, 1e9, 1e9};
    Vec3 reference;                            // G28 / reference return point (machine)
    Vec3 home;                                 // machine position at power-on
    // Machine position at which the tool's point physically stands at the part's zero (lathe: on
    // the spindle axis at the face). The stock and the chuck are met there, and the tool path is
    // recorded there, whatever offsets the control believes in: wrong offsets cut in the wrong place.
    Vec3 partZero;
    double maxSpindle = 4000;                  // rpm
    double toolChangeTime = 2.0;               // seconds per tool change
    double acceleration = 0;                   // mm/s^2 on every move, 0 = instant
    double jogFeed = 1000;                     // mm/min (also the dry-run feed)
    long stepBudget = 500000;                  // blocks per run, on top of one per program line
    size_t maxCommands = 1000000;              // commands per run, on top of four per program line
    int maxNesting = 8;                        // subprogram nesting
};

// The cutting part of a tool, from the tool magazine's data. Nose: only the nose circle (or the
// point) is known, the shape of tools set up without a magazine record.
enum class EdgeKind : int { Nose = 0, Insert, Neutral, Blade, Point, Round, Drill, Ball, Bull };
struct ToolEdge {
    EdgeKind kind = EdgeKind::Nose;
    double angle = 0;       // insert: included angle; Neutral/Point: included angle; drill: point angle (deg)
    double size = 0;        // insert edge length; blade and point tools: reach; round insert: diameter
    double width = 0;       // blade width (grooving, parting)
    bool approachFace = false;  // facing insert: the edge that leads towards the axis lies nearly along Z
    bool mirrored = false;  // cuts towards +Z: the insert lies on the chuck side of its point
};

struct ToolInfo {
    double geomX = 0, geomZ = 0, geomY = 0;  // machine = work + tool offset
    double wearX = 0, wearZ = 0;
    double noseRadius = 0;
    int tip = 3;                 // imaginary tip direction: 1/2 inner tools, 3/4 outer, 0 centre
    bool internal = false;       // boring bar: removes material below its point
    bool drill = false;          // removes material from the axis up to diameter/2
    double diameter = 0;         // drills and milling cutters
    double length = 0;           // milling: length offset (H)
    double holderClearance = 0;  // lathe outer tools: the holder begins this far beyond the tip
    double holderWidth = 0;      // (radially) and spans this far from it towards the face; 0: unchecked
    ToolEdge edge;               // what the stock removes around the nose
    double barDiameter = 0;      // inner tools: the bar behind the insert (0: unchecked)
    double barLength = 0;
    int compSide = 0;            // set by the executor per move: 41/42 nose on the left/right of
                                 // the programmed path (the path is then the finished contour)
};

// What the core asks of its owner. All may be called on any thread the owner runs the core on.
class Providers {
public:
    virtual ~Providers() = default;
    // Text of a stored program by name ("O0010"); false when there is none.
    virtual bool programText(const std::string& name, std::string& text) { (void)name; (void)text; return false; }
    // Offset record number n (lathe T offset, mill H/D). false: no such offset.
    virtual bool toolOffset(int n, ToolInfo& out) { (void)n; (void)out; return n >= 0; }
    // Work offset G54..G59 (index 0..5), in machine coordinates.
    virtual Vec3 workOffset(int index) { (void)index; return {}; }
    // Whether a T word may call tool `tool` (1 and up): false refuses the word with
    // ALM_ILLEGAL_TOOL_NUMBER. An owner that keeps no turret or magazine takes every number.
    virtual bool toolCallable(int tool) { (void)tool; return true; }
};

struct ModalState {
    int motion = 0;           // 0,1,2,3,32,90,92,94 (lathe cycles), 80,81,83 (mill)
    int plane = 18;
    int units = 21;
    bool absolute = true;     // mill G90/G91
    FeedMode feedMode = FeedMode::PerRev;
    bool css = false;
    int comp = 40;            // 40/41/42
    int workOffset = 54;
    int lengthComp = 49;      // 43/49 (mill)
    int lengthOffset = 0;     // H number under G43
    int returnLevel = 98;     // mill canned cycles
    double feed = 0;          // as programmed, mm/min or mm/rev
    double spindleS = 0;
    double spindleLimit = 0;
    int spindleDir = 0;       // 0 stop, 1 cw, 2 ccw
    bool coolant = false;
    int tool = 0, toolOffset = 0;
    int lastM = -1;
    bool operator==(const ModalState& o) const;
    bool operator!=(const ModalState& o) const { return !(*this == o); }
    // Text of the modal G codes, e.g. "G00 G18 G21 G40 G54 G97 G99".
    std::string gText(MachineKind kind) const;
};

// The canonical commands of a run with the modal state after each, held compactly: each
// command is stored as what changed since the one before (a few bytes for most), coordinates
// bit-exact, modal states shared. Reading in order is cheap (Reader); reading at random decodes
// from the nearest checkpoint.
class CommandList {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void push_back(const Command& c, const ModalState& modalAfter);
    Command operator[](size_t i) const;
    Command back() const { return (*this)[count_ - 1]; }
    ModalState modalAfter(size_t i) const;
    size_t bytesHeld() const;

    // Decoding position of one reader; read() keeps the last command decoded.
    struct Reader {
        size_t index = size_t(-1), pos = 0;
        Command cmd;
        ModalState modal;
    };
    // Command i (i < size()) and, in r.modal, the modal state after it.
    const Command& read(Reader& r, size_t i) const;

private:
    struct Context {
        ModalState modal;        // feed and S live in the command stream
        Vec3 offset;
        double spindleLimit = 0;
        int program = 0;
        unsigned char plane = 18, css = 0;
        FeedMode feedMode = FeedMode::PerMinute;
        bool operator==(const Context& o) const;
        unsigned long long hash() const;
    };
    static constexpr size_t kChunk = 1 << 16, kMaxRecord = 256, kCheckpointEvery = 256;
    unsigned contextOf(const Command& c, const ModalState& m);
    unsigned lookup(const Context& k);
    void decodeNext(Reader& r) const;
    std::vector<std::vector<unsigned char>> chunks_;
    std::vector<Context> contexts_;
    std::vector<std::pair<unsigned long long, unsigned>> contextIndex_;   // open addressing: hash, index + 1
    std::vector<Reader> checkpoints_;   // the state before every kCheckpointEvery-th command
    Reader last_;                       // the state after the last command pushed
    size_t count_ = 0;
    long lastSeq_ = 0;
    unsigned lastContext_ = unsigned(-1);
    unsigned recent_[4] = {unsigned(-1), unsigned(-1), unsigned(-1), unsigned(-1)};
};

// What a program name and its lines were; the text itself is not kept.
struct ProgramInfo {
    std::string name;   // "O0001"
    int lines = 0;
};

struct Interpretation {
    std::vector<ProgramInfo> programs;     // [0] the main program, then subprograms as called
    CommandList commands;
    ModalState modalAfter(size_t cmd) const { return commands.modalAfter(cmd); }
    long blocksRun = 0;
    bool ended = false;                    // ran into M02, M30 or M99 of the main program
    Alarm alarm;                           // first error: commands hold what ran before it
    Vec3 endPosition;
    bool ok() const { return !alarm; }
};

struct InterpOptions {
    bool blockSkip = false;
    Vec3 startMachine;          // machine position at the start
    ModalState startModal;      // modal state carried in (MDI keeps the machine's modal state)
    bool keepModal = false;     // use startModal instead of the power-on state
    Vec3 startShift;            // coordinate shift set by G50 in an earlier run (stays in force)
    bool mdi = false;           // MDI text: may be empty and needs no end code
};

// Parses and interprets a whole program (subprograms through providers). Never throws.
Interpretation interpret(const MachineConfig& cfg, Providers& prov, const std::string& name,
                         const std::string& text, const InterpOptions& opt = {});

// Power-on modal state for a machine kind.
ModalState powerOnModal(MachineKind kind);

// One line of the trace per command ("L3 N20 FEED X40.000 Z-20.000 F0.2/rev ..."): the
// golden-file form of an interpretation.
std::string traceLine(const Interpretation& in, size_t index, MachineKind kind);
std::string trace(const Interpretation& in, MachineKind kind);

} // namespace nc
