/*
 * Runs a part program block by block and turns it into canonical commands, expanding canned cycles
 * into plain moves. interpret() starts Interp::run(), which parses a line just before running it;
 * block() applies modal words and offsets, then motion() or nonModal() leads to move() or
 * simple(), and emit() stores the result. Positions are kept in program coordinates, with X as a
 * radius on a lathe, and pos_ + offset() is the machine position. Errors and M02/M30 leave by
 * throwing Stop; finish() then checks the main program's remaining lines, whose errors replace the
 * outcome.
 */
#include "nc/interp.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

#include "numtext.h"

namespace nc {

namespace {

const double kPi = 3.14159265358979323846;

struct Stop {};  // thrown inside the interpreter only, caught in interpret()

// A contour point in the roughing frame: p is the infeed axis, q the cutting axis; polyline()
// fills it.
struct P2 { double p, q; };

// A loaded program: its text and where its lines end. Lines are parsed again whenever they run,
// so nothing per block is kept.
struct Source {
    std::string own;                      // a subprogram's text (the main program's is the caller's)
    const std::string* text = nullptr;
    std::vector<size_t> ends;             // where each line ends (its line end or the text's)
    std::vector<std::pair<int, int>> numbers;   // (N, line) of every numbered line, once indexed
    bool indexed = false;
    std::vector<bool> checked;            // main program: lines parsed once (the rest: none yet)
    size_t unchecked = 0;
    bool any = false;                     // some line holds a block
    size_t lines() const { return ends.size(); }
    size_t begin(size_t i) const {
        if (i == 0) return 0;
        size_t e = ends[i - 1];
        return e + ((*text)[e] == '\r' && e + 1 < text->size() && (*text)[e + 1] == '\n' ? 2 : 1);
    }
    bool parse(size_t i, Block& b, int& alarm) const {
        size_t at = begin(i);
        return parseBlock(text->data() + at, ends[i] - at, int(i), b, alarm);
    }
};

enum class Flow { Next, Jump, Return, End };

class Interp {
public:
    Interp(const MachineConfig& cfg, Providers& prov, const InterpOptions& opt, Interpretation& out)
        : cfg_(cfg), prov_(prov), opt_(opt), out_(out), lathe_(cfg.kind == MachineKind::Lathe) {}

    // Offsets must be known before pos_, which is the machine start less their sum. Both limits
    // are set before load(), which adds to them for the lines of the program.
    void run(const std::string& name, const std::string& text) {
        m_ = opt_.keepModal ? opt_.startModal : powerOnModal(cfg_.kind);
        Vec3 startM = user(opt_.startMachine);
        workOff_ = user(prov_.workOffset(m_.workOffset - 54));
        // A lathe offset comes with the tool call, a mill's with G43 and length only. If the
        // provider does not know the number, toolOff_ is left as it was and the run goes on.
        if (lathe_ && m_.toolOffset > 0) {
            ToolInfo t;
            if (prov_.toolOffset(m_.toolOffset, t)) toolOff_ = toolVec(t);
        } else if (!lathe_ && m_.lengthComp == 43) {
            ToolInfo t;
            if (prov_.toolOffset(m_.lengthOffset, t)) toolOff_ = {0, 0, t.length};
        }
        shift_ = user(opt_.startShift);
        // The machine position is given and the program position follows: machine 100 with an
        // offset of 30 is 70.
        pos_ = startM - offset();
        budget_ = cfg_.stepBudget;
        commandCap_ = cfg_.maxCommands;
        load(name, &text, std::string());
        runProgram(0, 0, 0);
    }

    // After the run: the main program's lines that did not run are checked too, so its first
    // error in text order is the alarm whatever else happened, and nothing of it stays.
    void finish() {
        if (mainFailed_) return;
        Source& s = program(0);
        Block& b = scratch(0);
        for (size_t l = 0; l < s.lines() && s.unchecked; ++l) {
            if (s.checked[l]) continue;
            int alarm;
            if (!s.parse(l, b, alarm)) mainError(l, alarm);
            mark(s, l, b);
        }
        if (!s.any && !opt_.mdi) {
            prog_ = 0;
            line_ = 0;
            fail(ALM_EMPTY_PROGRAM);
        }
    }

    Vec3 pos() const { return pos_; }
    bool failedText() const { return mainFailed_; }
    // Whoever changes one of these three parts must recompute pos_ from the unchanged machine
    // position, or the tool seems to jump.
    Vec3 offset() const { return workOff_ + shift_ + toolOff_; }

private:
    const MachineConfig& cfg_;
    Providers& prov_;
    const InterpOptions& opt_;
    Interpretation& out_;
    bool lathe_;
    ModalState m_;
    Vec3 pos_, workOff_, shift_, toolOff_;
    int prog_ = 0, line_ = 0, n_ = -1;
    long seq_ = 0;
    // While set, emit() sends commands here and not to the output.
    std::vector<Command>* sink_ = nullptr;   // capture of a cycle contour
    // A deque keeps its elements in place as programs are added; Source::text may point into its
    // own element.
    std::deque<Source> src_;                 // parallel to out_.programs
    // A deque too: runProgram() holds a reference to its block while deeper calls add more.
    std::deque<Block> scratch_;              // one block per subprogram depth
    bool mainFailed_ = false;                // the main program's text has an error
    int pendingTool_ = 0;                    // mill: T before M06
    // remembered cycle parameters
    double g71d_ = 0, g71e_ = 0, g72d_ = 0, g72e_ = 0;
    double g73i_ = 0, g73k_ = 0, g73n_ = 1;
    int g76m_ = 1; double g76a_ = 60, g76qmin_ = 0, g76fin_ = 0;
    double cycX_ = 0, cycZ_ = 0, cycR_ = 0;            // lathe G90/G92/G94 modal target
    double drillR_ = 0, drillZ_ = 0, drillQ_ = 0, drillInit_ = 0;  // mill canned cycle
    bool inDrill_ = false;
    int jumpTo_ = 0;
    long budget_ = 0;                        // blocks: the step budget plus the programs' lines
    size_t commandCap_ = 0;
    size_t curBlock_ = 0;                    // index of the block running in program prog_
    int paramCycle_ = 0;                     // G71-G73 whose parameter block ran last...
    long paramSeq_ = -1;                     // ...as this block
    int cycle_ = 0;                          // G70-G76 whose moves are being generated

    // --- helpers ---------------------------------------------------------------------------
    static bool sameG(const ModalState& a, const ModalState& b) {
        // Leaves out feed, speed, tool, length offset number and M states, because the ModalChange
        // test in block() is about G codes alone.
        return a.motion == b.motion && a.plane == b.plane && a.units == b.units && a.absolute == b.absolute &&
               a.feedMode == b.feedMode && a.css == b.css && a.comp == b.comp && a.workOffset == b.workOffset &&
               a.lengthComp == b.lengthComp && a.returnLevel == b.returnLevel;
    }
    // Halves the lathe's X diameter to the radius used inside: 40 becomes 20.
    Vec3 user(Vec3 v) const { if (lathe_) v.x /= 2; return v; }
    Vec3 toolVec(const ToolInfo& t) const {
        if (lathe_) return {(t.geomX + t.wearX) / 2, t.geomY, t.geomZ + t.wearZ};
        return {0, 0, 0};
    }
    // Takes the place from prog_ and line_, so both must name the faulty block when this is
    // called.
    [[noreturn]] void fail(int code) {
        out_.alarm.code = code;
        out_.alarm.line = line_;
        out_.alarm.program = out_.programs[size_t(prog_)].name;
        throw Stop{};
    }
    // Applied when a value is used. m_.feed stays in the units written, so base() scales it: F0.01
    // under G20 gives 0.254.
    double scale() const { return m_.units == 20 ? 25.4 : 1.0; }

    Command base(Cmd k) const {
        Command c;
        c.kind = k;
        c.plane = (unsigned char)m_.plane;
        c.feedMode = m_.feedMode;
        c.css = m_.css;
        c.program = prog_;
        c.line = line_;
        c.blockN = n_;
        c.seq = seq_;
        c.feed = m_.feed * scale();
        c.spindleLimit = m_.spindleLimit;
        c.spindleS = m_.spindleS;
        c.start = c.end = pos_;
        c.offset = offset();
        return c;
    }
    // A captured contour bypasses the command limit; contour() bounds it by counting blocks
    // against budget_.
    void emit(const Command& c) {
        if (sink_) { sink_->push_back(c); return; }
        if (out_.commands.size() >= commandCap_) fail(ALM_STEP_LIMIT);
        out_.commands.push_back(c, m_);
    }
    // feed is already in millimetres, unlike m_.feed; a negative value keeps the modal feed that
    // base() filled in. pos_ is updated even if no command results, as later blocks build on it.
    void move(Cmd k, Vec3 to, double feed = -1, const Vec3* center = nullptr) {
        Command c = base(k);
        c.ival = cycle_;
        c.end = to;
        if (feed >= 0) c.feed = feed;
        if (center) c.center = *center;
        // Capturing a contour skips the feed and spindle checks here; they apply when the cycle
        // emits the moves.
        if ((k == Cmd::Feed || c.isArc()) && c.feed <= 0 && !sink_) fail(ALM_FEED_ZERO);
        if ((k == Cmd::Feed || c.isArc() || k == Cmd::Thread) && !sink_ &&
            (c.feedMode == FeedMode::PerRev || k == Cmd::Thread) && (m_.spindleDir == 0 || m_.spindleS <= 0))
            fail(ALM_NO_SPINDLE_SPEED);
        if (k == Cmd::Thread && c.feed <= 0) fail(ALM_FEED_ZERO);
        pos_ = to;
        // An arc may end where it starts and still be a full circle, so the length test is not for
        // arcs.
        if ((to - c.start).norm() < 1e-12 && !c.isArc()) return;  // no motion
        emit(c);
    }
    void simple(Cmd k, int ival = 0, double value = 0, int ival2 = 0) {
        Command c = base(k);
        c.ival = ival; c.ival2 = ival2; c.value = value;
        emit(c);
    }
    const Word* w(const Block& b, char l) const { return b.find(l); }
    double len(const Word* x) const { return x->value * scale(); }
    // Words hold at most 15 digits: clamp before rounding so no conversion overflows.
    static int ival(const Word* x) {
        double v = x->value;
        if (v >= 2147483647.0) return 2147483647;
        if (v <= -2147483647.0) return -2147483647;
        return int(std::lround(v));
    }
    static long long whole(const Word* x) { return std::llround(x->value); }

    Source& program(int i) { return src_[size_t(i)]; }

    // Adds a program. A subprogram is checked whole now: its first error is its alarm before
    // any of it runs. The main program's lines are checked as they run (finish() does the rest).
    void load(const std::string& name, const std::string* text, std::string own) {
        out_.programs.push_back({name, 0});
        src_.emplace_back();
        Source& s = src_.back();
        s.own = std::move(own);
        // s.own sits inside a deque element, which does not move when more programs load, so the
        // pointer stays good.
        s.text = text ? text : &s.own;
        s.ends.reserve(s.text->size() / 24 + 16);
        forEachLine(*s.text, [&s](size_t, size_t e) { s.ends.push_back(e); });
        out_.programs.back().lines = int(std::min<size_t>(s.lines(), 0x7FFFFFFF));
        // the budgets catch endless loops, not long programs: each line loaded adds to them
        long lines = long(std::min<size_t>(s.lines(), 1u << 28));
        budget_ += 4 * lines;
        commandCap_ += size_t(lines) * 16;
        prog_ = int(src_.size() - 1);
        if (prog_ == 0) {
            s.checked.assign(s.lines(), false);
            s.unchecked = s.lines();
        } else {
            index(prog_);
        }
    }

    void mark(Source& s, size_t l, const Block& b) {
        // Subprograms have an empty checked list, as index() has read them whole. Counting a line
        // once keeps s.unchecked right when loops run it again.
        if (!s.checked.empty() && !s.checked[l]) {
            s.checked[l] = true;
            --s.unchecked;
        }
        s.any = s.any || !b.empty() || b.n >= 0;
    }

    // The main program's first error is at line l: nothing of the run stays.
    [[noreturn]] void mainError(size_t l, int alarm) {
        mainFailed_ = true;
        out_.commands = CommandList();
        out_.programs.resize(1);
        out_.ended = false;
        out_.blocksRun = 0;
        prog_ = 0;
        line_ = int(l);
        fail(alarm);
    }

    // Parses every line of program p once more, in order, for the N numbers (cycles look them up).
    void index(int p) {
        Source& s = program(p);
        // Scratch block 0 is kept for checks, so the blocks now running at depth + 1 are not
        // overwritten.
        Block& b = scratch(0);
        for (size_t l = 0; l < s.lines(); ++l) {
            int alarm;
            if (!s.parse(l, b, alarm)) {
                if (p == 0) mainError(l, alarm);
                prog_ = p;
                line_ = int(l);
                fail(alarm);
            }
            mark(s, l, b);
            if (b.n >= 0) s.numbers.push_back({b.n, int(l)});
        }
        // findN() searches by N, then by line, which is the order of these pairs.
        std::sort(s.numbers.begin(), s.numbers.end());
        s.indexed = true;
    }

    Block& scratch(size_t depth) {
        while (scratch_.size() <= depth) scratch_.emplace_back();
        return scratch_[depth];
    }

    const Block& parse(int p, size_t line, Block& b) {
        Source& s = program(p);
        int alarm;
        if (!s.parse(line, b, alarm)) {
            // only the main program has lines not checked yet; an earlier error comes first
            Block& e = scratch(0);
            for (size_t l = 0; l < line; ++l) {
                int earlier;
                if (!s.checked[l] && !s.parse(l, e, earlier)) mainError(l, earlier);
            }
            mainError(line, alarm);
        }
        mark(s, line, b);
        return b;
    }

    // --- program flow ------------------------------------------------------------------------
    void runProgram(int p, size_t start, int depth) {
        // Runs program p from line start. Returning means a subprogram is done, or the main
        // program ran off its end without setting out_.ended; M02, M30 and a main program's M99
        // leave by Stop.
        size_t bi = start;
        Block& scratchBlock = scratch(size_t(depth) + 1);
        while (bi < program(p).lines()) {
            prog_ = p;
            const Block& b = parse(p, bi, scratchBlock);
            line_ = b.line;
            // Skipped, blank and comment lines use up no budget and do not advance seq_, so
            // parameterBlock() still sees the two blocks of a cycle as neighbours across them.
            if (b.skippable && opt_.blockSkip) { ++bi; continue; }
            if (b.empty() && b.n < 0) { ++bi; continue; }
            if (++out_.blocksRun > budget_) fail(ALM_STEP_LIMIT);
            ++seq_;
            if (b.n >= 0) n_ = b.n;
            curBlock_ = bi;
            Flow f = block(b, depth);
            if (f == Flow::Return) {
                if (depth > 0) return;
                out_.ended = true;
                throw Stop{};
            }
            if (f == Flow::End) { out_.ended = true; throw Stop{}; }
            if (f == Flow::Jump) { bi = size_t(jumpTo_); continue; }
            ++bi;
        }
        if (depth > 0) return;  // a subprogram without M99 returns at its end
    }

    // The first line numbered n at or after line 'from'; with 'before', the last one before it
    // if there is one. -1: none.
    int findN(int p, int n, size_t from, bool before = false) {
        if (!program(p).indexed) {
            int caller = prog_, callerLine = line_;
            index(p);
            prog_ = caller;
            line_ = callerLine;
        }
        Source& s = program(p);
        int at = int(std::min<size_t>(from, 0x7FFFFFFF));
        auto it = std::lower_bound(s.numbers.begin(), s.numbers.end(), std::make_pair(n, at));
        if (before && it != s.numbers.begin() && std::prev(it)->first == n) return std::prev(it)->second;
        return it != s.numbers.end() && it->first == n ? it->second : -1;
    }

    int loadProgram(int number) {
        char name[16];
        // Number 10 becomes O0010. A program already loaded is reused, so its text is fetched and
        // checked once in a run.
        std::snprintf(name, sizeof name, "O%04d", number);
        for (size_t i = 0; i < out_.programs.size(); ++i)
            if (out_.programs[i].name == name) return int(i);
        std::string text;
        if (!prov_.programText(name, text)) fail(ALM_PROGRAM_NOT_FOUND);
        int caller = prog_, callerLine = line_;
        load(name, nullptr, std::move(text));
        prog_ = caller;
        line_ = callerLine;
        return int(out_.programs.size() - 1);
    }

    // --- one block -----------------------------------------------------------------------------
    Flow block(const Block& b, int depth) {
        // The order of the steps below matters: check letters and G codes, apply units and modal
        // states, F, S, offsets, T, then M codes that must precede the move, the move, and the M
        // codes after it. Moving a step changes what the words of the same block mean.
        auto mask = [](const char* letters) {
            unsigned m = 0;
            for (const char* q = letters; *q; ++q) m |= 1u << (*q - 'A');
            return m;
        };
        static const unsigned latheLetters = mask("GMSTFXZUWIKRPQL"), millLetters = mask("GMSTFXYZIJKRPQLHD");
        unsigned okL = lathe_ ? latheLetters : millLetters;
        int gMotion = -1, gPlane = -1, gUnits = -1, gComp = -1, gWork = -1, gCss = -1, gFeedMode = -1,
            gDist = -1, gLen = -1, gRet = -1, gNon = -1;
        // One slot per G group: G0 G1 in a block is an alarm, while repeating G1 is accepted.
        auto set = [&](int& slot, int v) { if (slot >= 0 && slot != v) fail(ALM_IMPROPER_G); slot = v; };
        const Word* mw = nullptr;
        for (const Word& x : b.words) {
            if (!(okL >> (x.letter - 'A') & 1)) fail(ALM_ILLEGAL_ADDRESS);
            if (x.letter == 'M') mw = &x;
            if (x.letter != 'G') continue;
            double gv = x.value;
            if (gv != std::floor(gv) || gv > 999) fail(ALM_IMPROPER_G);
            int g = int(gv);
            switch (g) {
            case 0: case 1: case 2: case 3: set(gMotion, g); break;
            case 4: case 28: set(gNon, g); break;
            case 17: case 19: if (lathe_) fail(ALM_IMPROPER_G); set(gPlane, g); break;
            case 18: set(gPlane, g); break;
            case 20: case 21: set(gUnits, g); break;
            case 40: case 41: case 42: set(gComp, g); break;
            case 54: case 55: case 56: case 57: case 58: case 59: set(gWork, g); break;
            default:
                if (lathe_) {
                    switch (g) {
                    case 32: case 90: case 92: case 94: set(gMotion, g); break;
                    case 50: case 70: case 71: case 72: case 73: case 76: set(gNon, g); break;
                    case 96: case 97: set(gCss, g); break;
                    case 98: case 99: set(gFeedMode, g); break;
                    default: fail(ALM_IMPROPER_G);
                    }
                } else {
                    switch (g) {
                    case 80: case 81: case 83: set(gMotion, g); break;
                    case 90: case 91: set(gDist, g); break;
                    case 43: case 49: set(gLen, g); break;
                    case 94: case 95: set(gFeedMode, g); break;
                    case 98: case 99: set(gRet, g); break;
                    default: fail(ALM_IMPROPER_G);
                    }
                }
            }
        }
        // Inside a contour, M, T and non-modal G codes are refused before the block has changed
        // the modal state.
        if (sink_ && (gNon >= 0 || b.has('T') || mw)) fail(ALM_CYCLE_CONTOUR);

        size_t before = out_.commands.size();
        ModalState old = m_;

        // Units come first, so a G20 also applies to F and axis words in its own block.
        if (gUnits >= 0) m_.units = gUnits;
        if (gPlane >= 0) m_.plane = gPlane;
        if (gComp >= 0) m_.comp = gComp;
        if (gDist >= 0) m_.absolute = gDist == 90;
        if (gRet >= 0) m_.returnLevel = gRet;
        if (gFeedMode >= 0) {
            // G98/G99 pick the feed mode on a lathe; on a mill they pick the return level, and
            // G94/G95 the feed mode.
            if (lathe_) m_.feedMode = gFeedMode == 99 ? FeedMode::PerRev : FeedMode::PerMinute;
            else m_.feedMode = gFeedMode == 95 ? FeedMode::PerRev : FeedMode::PerMinute;
        }
        if (gCss >= 0) m_.css = gCss == 96;
        if (const Word* f = w(b, 'F')) {
            if (f->value < 0) fail(ALM_ILLEGAL_NEGATIVE);
            if (gNon != 76) m_.feed = f->value;  // the thread cycle F is a lead
        }
        if (const Word* s = w(b, 'S')) {
            if (s->value < 0) fail(ALM_ILLEGAL_NEGATIVE);
            if (gNon == 50) m_.spindleLimit = s->value;
            else {
                m_.spindleS = s->value;
                if (!sink_) simple(Cmd::SpindleSpeed, 0, s->value);
            }
        }
        if (gWork >= 0 && gWork != m_.workOffset) {
            // The axes do not move when an offset changes, so the machine position is held and
            // pos_ recomputed: position 10 with offset 100 is machine 110, which under offset 130
            // reads -20.
            Vec3 mach = pos_ + offset();
            m_.workOffset = gWork;
            workOff_ = user(prov_.workOffset(gWork - 54));
            pos_ = mach - offset();
            simple(Cmd::OffsetChange, gWork);
        }
        if (gLen >= 0) {
            Vec3 mach = pos_ + offset();
            m_.lengthComp = gLen;
            if (gLen == 43) {
                const Word* h = w(b, 'H');
                if (!h) fail(ALM_ILLEGAL_OFFSET_NUMBER);
                ToolInfo t;
                if (ival(h) < 0 || !prov_.toolOffset(ival(h), t)) fail(ALM_ILLEGAL_OFFSET_NUMBER);
                toolOff_ = {0, 0, t.length};
                m_.lengthOffset = ival(h);
            } else {
                toolOff_ = {};
            }
            pos_ = mach - offset();
            simple(Cmd::OffsetChange, gLen);
        }
        if (const Word* t = w(b, 'T')) {
            int tv = ival(t);
            if (lathe_) {
                // The last two digits are the offset: T0203 is tool 2 with offset 3, T0200 cancels
                // the offset, and a number below 100 such as T5 means tool 5 with offset 5.
                int tool = tv >= 100 ? tv / 100 : tv;
                int off = tv >= 100 ? tv % 100 : tv;
                // Checked before the offset: the tool is what the word is mostly wrong about.
                if (tool > 0 && !prov_.toolCallable(tool)) fail(ALM_ILLEGAL_TOOL_NUMBER);
                ToolInfo ti;
                if (off > 0 && !prov_.toolOffset(off, ti)) fail(ALM_ILLEGAL_OFFSET_NUMBER);
                Vec3 mach = pos_ + offset();
                toolOff_ = off > 0 ? toolVec(ti) : Vec3{};
                pos_ = mach - offset();
                if (tool != m_.tool || off != m_.toolOffset) {
                    bool changed = tool != m_.tool;
                    m_.tool = tool; m_.toolOffset = off;
                    simple(changed ? Cmd::ToolChange : Cmd::OffsetChange, tool, 0, off);
                }
            } else {
                if (tv > 0 && !prov_.toolCallable(tv)) fail(ALM_ILLEGAL_TOOL_NUMBER);
                // Kept until M06. T is read before M, so T5 M06 in one block loads tool 5.
                pendingTool_ = tv;
            }
        }
        int mcode = mw ? ival(mw) : -1;
        if (mw) {
            switch (mcode) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 30: case 98: case 99: break;
            case 6: if (lathe_) fail(ALM_IMPROPER_M); break;
            default: fail(ALM_IMPROPER_M);
            }
            m_.lastM = mcode;
        }
        // M codes that act before the motion of their block
        if (mcode == 3 || mcode == 4) {
            // Set before the move, so a cut in this block passes the spindle check in move().
            m_.spindleDir = mcode == 3 ? 1 : 2;
            simple(mcode == 3 ? Cmd::SpindleCW : Cmd::SpindleCCW, 0, m_.spindleS);
        } else if (mcode == 8) {
            m_.coolant = true;
            simple(Cmd::CoolantOn, 8);
        } else if (mcode == 6) {
            m_.tool = pendingTool_;
            simple(Cmd::ToolChange, pendingTool_, 0, 0);
        }

        Flow flow = Flow::Next;
        if (gMotion >= 0) {
            if (gMotion == 80) { m_.motion = 80; inDrill_ = false; }
            else m_.motion = gMotion;
            // Leaving the drilling codes forgets the initial level; the next G81 or G83 takes a
            // new one.
            if (gMotion != 81 && gMotion != 83) inDrill_ = false;
        }
        // A non-modal code owns the axis words of its block: X in G4 X2 is a time, not a target.
        if (gNon >= 0) {
            flow = nonModal(gNon, b);
        } else {
            motion(b, gMotion);
        }

        // M codes that act after the motion
        switch (mcode) {
        // The block's cut runs with the spindle still on; the direction is cleared after it.
        case 5: m_.spindleDir = 0; simple(Cmd::SpindleStop, 5); break;
        case 9: m_.coolant = false; simple(Cmd::CoolantOff, 9); break;
        case 0: simple(Cmd::Stop, 0); break;
        case 1: simple(Cmd::OptionalStop, 1); break;
        case 2: case 30:
            simple(Cmd::End, mcode);
            return Flow::End;
        case 98: {
            const Word* p = w(b, 'P');
            if (!p || p->value < 0) fail(ALM_PROGRAM_NOT_FOUND);
            long long pv = whole(p);
            long long count = 1;
            // A long P packs the repeat count before four digits of program number: P30010 calls
            // O0010 three times. An L word overrides that count, and L0 runs it zero times.
            if (pv > 9999) { count = pv / 10000; pv %= 10000; }
            if (const Word* l = w(b, 'L')) count = whole(l);
            if (depth + 1 > cfg_.maxNesting) fail(ALM_NESTING);
            int idx = loadProgram(int(pv));
            // The call moves prog_, line_ and curBlock_; contour() searches from curBlock_, so it
            // must be put back. Position and modal state carry over to the caller.
            int savedProg = prog_, savedLine = line_;
            size_t savedBlock = curBlock_;
            for (long long i = 0; i < count; ++i) {
                // every call is a step, so a subprogram without blocks cannot repeat for ever
                prog_ = savedProg; line_ = savedLine;
                if (++out_.blocksRun > budget_) fail(ALM_STEP_LIMIT);
                runProgram(idx, 0, depth + 1);
            }
            prog_ = savedProg; line_ = savedLine;
            curBlock_ = savedBlock;
            break;
        }
        case 99:
            return Flow::Return;
        default: break;
        }
        // G21 after G20, alone in its block, still leaves a command, so the G state can be
        // followed. Capturing a contour makes none.
        if (!sink_ && out_.commands.size() == before && !sameG(old, m_))
            simple(Cmd::ModalChange);
        return flow;
    }

    // Target of X/Z/U/W (lathe) or X/Y/Z (mill) words; returns whether any axis was given.
    bool target(const Block& b, Vec3& t) {
        t = pos_;
        bool any = false;
        if (lathe_) {
            const Word *x = w(b, 'X'), *u = w(b, 'U'), *z = w(b, 'Z'), *ww = w(b, 'W');
            if ((x && u) || (z && ww)) fail(ALM_DUPLICATE_WORD);
            if (x) { t.x = len(x) / 2; any = true; }
            // U is a diameter step: U-2 moves the radius by -1.
            if (u) { t.x = pos_.x + len(u) / 2; any = true; }
            if (z) { t.z = len(z); any = true; }
            if (ww) { t.z = pos_.z + len(ww); any = true; }
        } else {
            const char L[3] = {'X', 'Y', 'Z'};
            for (int i = 0; i < 3; ++i)
                if (const Word* a = w(b, L[i])) {
                    t[i] = m_.absolute ? len(a) : pos_[i] + len(a);
                    any = true;
                }
        }
        return any;
    }

    // Must match the axis order pointAt() uses, or arcs built here from an R word would be traced
    // the wrong way round.
    void planeAxes(int& a, int& bb) const {
        if (m_.plane == 17) { a = 0; bb = 1; }
        else if (m_.plane == 19) { a = 1; bb = 2; }
        else { a = 2; bb = 0; }
    }

    void arc(const Block& b, int g, const Vec3& t) {
        int a, c;
        planeAxes(a, c);
        Vec3 center = pos_;
        const Word* r = w(b, 'R');
        const char ijk[3] = {'I', 'J', 'K'};
        bool hasIjk = false;
        for (int i = 0; i < 3; ++i) {
            if (const Word* x = w(b, ijk[i])) {
                if (i != a && i != c) fail(ALM_ILLEGAL_PLANE);
                center[i] = pos_[i] + len(x);  // lathe I is a radius value
                hasIjk = true;
            }
        }
        // R replaces a centre given by I, J or K. The centre lies on the normal through the
        // chord's middle at h = sqrt(R*R - half*half): from (0,0) to (10,0) with R10, h is 8.66,
        // so G3 has it at (5, 8.66) and G2 at (5, -8.66).
        if (r) {
            double R = len(r);
            double da = t[a] - pos_[a], db = t[c] - pos_[c];
            double chord = std::sqrt(da * da + db * db);
            if (chord < 1e-9 || std::fabs(R) < 1e-9) fail(ALM_ARC_RADIUS);
            double half = chord / 2;
            // A chord up to 0.002 longer than the diameter passes as rounding; h is then clamped
            // to zero.
            if (half > std::fabs(R) + 1e-3) fail(ALM_ARC_RADIUS);
            double h = std::sqrt(std::max(0.0, R * R - half * half));
            double na = -db / chord, nb = da / chord;  // left of the chord direction
            // Left of the chord for G3, right for G2; a negative R swaps the side and so picks the
            // arc longer than half a turn.
            double sgn = (g == 3 ? 1 : -1) * (R > 0 ? 1 : -1);
            center[a] = pos_[a] + da / 2 + sgn * na * h;
            center[c] = pos_[c] + db / 2 + sgn * nb * h;
        } else if (!hasIjk) {
            fail(ALM_ARC_RADIUS);
        } else {
            double r0 = std::hypot(pos_[a] - center[a], pos_[c] - center[c]);
            double r1 = std::hypot(t[a] - center[a], t[c] - center[c]);
            // Start and end radius may differ by up to 0.02 mm; pointAt() blends between them.
            if (std::fabs(r0 - r1) > 0.02 || r0 < 1e-9) fail(ALM_ARC_RADIUS);
        }
        move(g == 2 ? Cmd::ArcCW : Cmd::ArcCCW, t, -1, &center);
    }

    void motion(const Block& b, int gMotion) {
        Vec3 t;
        bool any = target(b, t);
        int mo = m_.motion;
        switch (mo) {
        case 0: if (any) move(Cmd::Rapid, t); break;
        case 1: if (any) move(Cmd::Feed, t); break;
        // G2 or G3 without axis words ends where it starts, a full circle from I, J, K. A block
        // that merely inherits the mode needs axis words to move.
        case 2: case 3: if (any || gMotion >= 0) arc(b, mo, t); break;
        case 32: if (any) move(Cmd::Thread, t); break;
        case 90: case 92: case 94: latheCycle(b, mo, any, gMotion >= 0); break;
        case 81: case 83: drillCycle(b, any, gMotion >= 0); break;
        default: if (any) move(Cmd::Rapid, t); break;  // G80: axis words move at rapid
        }
    }

    // --- non-modal codes -------------------------------------------------------------------------
    Flow nonModal(int g, const Block& b) {
        switch (g) {
        case 4: {
            double sec = 0;
            // P counts milliseconds, X and U seconds: P1500 is 1.5 s. The raw values are used, so
            // G20 does not scale them and a lathe's X is not halved.
            if (const Word* p = w(b, 'P')) sec = p->value / 1000.0;
            else if (const Word* x = w(b, 'X')) sec = x->value;
            else if (const Word* u = w(b, 'U')) sec = u->value;
            if (sec < 0 || sec > 99999) fail(ALM_ILLEGAL_DWELL);
            simple(Cmd::Dwell, 0, sec);
            return Flow::Next;
        }
        case 28: {
            Vec3 t;
            bool any = target(b, t);
            if (!any) fail(ALM_ADDRESS_NOT_FOUND);
            move(Cmd::Rapid, t);
            Vec3 ref = user(cfg_.reference) - offset();
            int mask = 0;
            Vec3 r = pos_;
            if (lathe_) {
                if (b.has('X') || b.has('U')) { r.x = ref.x; mask |= 1; }
                if (b.has('Z') || b.has('W')) { r.z = ref.z; mask |= 4; }
            } else {
                if (b.has('X')) { r.x = ref.x; mask |= 1; }
                if (b.has('Y')) { r.y = ref.y; mask |= 2; }
                if (b.has('Z')) { r.z = ref.z; mask |= 4; }
            }
            // Built without move(), which would drop a zero-length move; the command then still
            // carries 28 and the mask of the axes sent to the reference (1 X, 2 Y, 4 Z).
            Command c = base(Cmd::Rapid);
            c.end = r;
            c.ival = 28;
            c.ival2 = mask;
            pos_ = r;
            emit(c);
            return Flow::Next;
        }
        case 50: {
            Vec3 t;
            if (target(b, t)) {
                if (b.has('U') || b.has('W')) fail(ALM_ILLEGAL_ADDRESS);
                // Declares the present point to be t by moving the shift, not the axes: position
                // 50 set to 40 adds 10, and pos_ + offset() stays the same.
                shift_ = shift_ + (pos_ - t);
                pos_ = t;
                simple(Cmd::OffsetChange, 50);
            }
            return Flow::Next;
        }
        case 70: case 71: case 72: case 73: case 76: {
            // move() copies cycle_ into ival, which marks the moves a cycle generates.
            cycle_ = g;
            Flow f = g == 70 ? g70(b) : g == 73 ? g73(b) : g == 76 ? g76(b) : roughCycle(b, g);
            cycle_ = 0;
            return f;
        }
        }
        return Flow::Next;
    }

    // --- lathe fixed cycles ----------------------------------------------------------------------
    void latheCycle(const Block& b, int g, bool any, bool fresh) {
        if (!any) return;
        if (fresh) cycR_ = 0;
        Vec3 t;
        target(b, t);
        const Word *x = w(b, 'X'), *u = w(b, 'U'), *z = w(b, 'Z'), *ww = w(b, 'W');
        // An axis left out repeats its last target: after G90 X40 Z-20, a block with X38 alone
        // cuts to Z-20 again.
        cycX_ = (x || u) ? t.x : (fresh ? pos_.x : cycX_);
        cycZ_ = (z || ww) ? t.z : (fresh ? pos_.z : cycZ_);
        if (const Word* r = w(b, 'R')) cycR_ = len(r);  // X cycles: radius difference; G94: Z difference
        double r = cycR_;
        Vec3 s = pos_;
        if (g == 90) {
            // A box that starts and ends at s, so the next modal block works from the same point.
            // r offsets the start of the cut and makes a taper.
            move(Cmd::Rapid, {cycX_ + r, s.y, s.z});
            move(Cmd::Feed, {cycX_, s.y, cycZ_});
            move(Cmd::Feed, {s.x, s.y, cycZ_});
            move(Cmd::Rapid, s);
        } else if (g == 92) {
            move(Cmd::Rapid, {cycX_ + r, s.y, s.z});
            move(Cmd::Thread, {cycX_, s.y, cycZ_});
            move(Cmd::Rapid, {s.x, s.y, cycZ_});
            move(Cmd::Rapid, s);
        } else {
            // The same box with X and Z exchanged: infeed along Z and cut along X.
            move(Cmd::Rapid, {s.x, s.y, cycZ_ + r});
            move(Cmd::Feed, {cycX_, s.y, cycZ_});
            move(Cmd::Feed, {cycX_, s.y, s.z});
            move(Cmd::Rapid, s);
        }
    }

    // Runs blocks P..Q without emitting; returns their motion commands from the current point.
    // G71-G73 jump past their contour, so it must follow the cycle block (a contour before it
    // would run the cycle again and again); G70 finishes a contour written before it.
    std::vector<Command> contour(const Block& b, int& qIndex, bool after) {
        const Word *p = w(b, 'P'), *q = w(b, 'Q');
        if (!p || !q) fail(ALM_CYCLE_ARGUMENT);
        int pi = after ? findN(prog_, ival(p), curBlock_ + 1) : findN(prog_, ival(p), curBlock_, true);
        if (pi < 0) fail(ALM_CYCLE_BLOCK_NOT_FOUND);
        int qi = findN(prog_, ival(q), size_t(pi));
        if (qi < 0) fail(ALM_CYCLE_BLOCK_NOT_FOUND);
        if (sink_) fail(ALM_CYCLE_CONTOUR);
        std::vector<Command> cap;
        // The capture runs real blocks, which move pos_ and change modal state; both are put back
        // so the cycle starts from its own point.
        ModalState savedM = m_;
        Vec3 savedPos = pos_;
        int savedLine = line_, savedN = n_;
        sink_ = &cap;
        // Has its own block because b lives in the scratch block of this depth and is read again
        // after the capture.
        Block contourBlock;
        for (int i = pi; i <= qi; ++i) {
            const Block& cb = parse(prog_, size_t(i), contourBlock);
            if (cb.empty()) continue;
            line_ = cb.line;
            if (cb.n >= 0) n_ = cb.n;
            if (++out_.blocksRun > budget_) fail(ALM_STEP_LIMIT);
            block(cb, 99);
        }
        sink_ = nullptr;
        m_ = savedM;
        pos_ = savedPos;
        line_ = savedLine;
        n_ = savedN;
        std::vector<Command> motions;
        for (const Command& c : cap)
            if (c.isMotion() && c.kind != Cmd::Thread) motions.push_back(c);
        if (motions.empty()) fail(ALM_CYCLE_CONTOUR);
        qIndex = qi;
        return motions;
    }

    // Emits the contour shifted by d, from the current point, then returns to 'back'.
    void followContour(const std::vector<Command>& cs, Vec3 d, double feed, const Vec3& back) {
        for (size_t i = 0; i < cs.size(); ++i) {
            Command c = cs[i];
            Vec3 end = c.end + d;
            // f is in program units because move() gets f * scale(); c.feed is in millimetres
            // already and is divided first. Under G20, 2.54 becomes 0.1 and goes out as 2.54.
            double f = feed >= 0 ? feed : c.feed / scale();
            Cmd k = c.kind;
            // With a cycle feed given, rapids inside the contour are cut at that feed; a first
            // command at rapid stays the approach.
            if (feed >= 0 && k == Cmd::Rapid && i > 0) k = Cmd::Feed;
            if (c.isArc()) {
                Vec3 center = c.center + d, st = c.start + d;
                // An arc keeps its own start, so that its centre fits; a gap before it is closed
                // at feed.
                if ((pos_ - st).norm() > 1e-6) move(Cmd::Feed, st, f * scale());
                move(k, end, f * scale(), &center);
            } else {
                move(k, end, f * scale());
            }
        }
        move(Cmd::Rapid, back);
    }

    static std::vector<P2> polyline(const std::vector<Command>& cs, Vec3 d, bool g72, double ps, double qs) {
        std::vector<P2> out;
        auto add = [&](const Vec3& v) {
            double r = v.x + d.x, z = v.z + d.z;
            // G72 swaps the roles: p is Z and q the radius. The signs ps and qs mirror the axes so
            // that passes step down in p.
            if (g72) out.push_back({ps * z, qs * r});
            else out.push_back({ps * r, qs * z});
        };
        // skip the approach: the contour starts at the end of the first command
        add(cs[0].end);
        for (size_t i = 1; i < cs.size(); ++i) {
            const Command& c = cs[i];
            if (c.isArc()) {
                // Pieces of about 0.05 mm, at least 4 and at most 100000: an arc of 0.51 mm gives
                // 11.
                int n = int(std::max(4.0, std::min(1e5, std::ceil(pathLength(c) / 0.05))));
                for (int k = 1; k <= n; ++k) add(pointAt(c, double(k) / n));
            } else {
                add(c.end);
            }
        }
        return out;
    }

    // G71-G73 take two blocks: the parameters, then P/Q with the allowances. A second block
    // without P or Q must not pass for a parameter block: the contour would then run as plain
    // moves at full depth.
    bool parameterBlock(const Block& b, int g) {
        // Letters that mark the second block. U is left out for G71 and W for G72, since there
        // they give the depth in the first block.
        const char* second = g == 71 ? "PQWFST" : g == 72 ? "PQUFST" : "PQFST";
        bool marked = false;
        for (const char* c = second; *c; ++c) marked = marked || b.has(*c);
        if (b.has('P') && b.has('Q')) return false;
        // seq_ - 1 is the block that ran just before, so two parameter blocks of the same cycle in
        // a row are refused.
        if (marked || (paramCycle_ == g && paramSeq_ == seq_ - 1)) fail(ALM_CYCLE_ARGUMENT);
        paramCycle_ = g;
        paramSeq_ = seq_;
        return true;
    }

    // The first block stores depth and retract. The second captures the contour, clears material
    // in passes parallel to q until the contour's start height, follows the contour with the
    // allowances left on, and jumps past it.
    Flow roughCycle(const Block& b, int g) {
        bool g72 = g == 72;
        if (parameterBlock(b, g)) {
            const Word* d = w(b, g72 ? 'W' : 'U');
            const Word* e = w(b, 'R');
            if (!d || d->value <= 0 || (e && e->value < 0)) fail(ALM_CYCLE_ARGUMENT);
            (g72 ? g72d_ : g71d_) = len(d);
            (g72 ? g72e_ : g71e_) = e ? len(e) : 0.5;
            return Flow::Next;
        }
        double dep = g72 ? g72d_ : g71d_, ret = g72 ? g72e_ : g71e_;
        // Without an earlier parameter block the depth is zero and the pass loop would not
        // advance.
        if (dep <= 0) fail(ALM_CYCLE_ARGUMENT);
        int qi;
        Vec3 s = pos_;
        std::vector<Command> cs = contour(b, qi, true);
        Vec3 d;
        if (const Word* u = w(b, 'U')) d.x = len(u) / 2;
        if (const Word* ww = w(b, 'W')) d.z = len(ww);
        double feed = w(b, 'F') ? len(w(b, 'F')) : m_.feed * scale();
        Vec3 cstart = cs[0].end + d;
        // frame: passes at falling p, cutting toward falling q
        double ps, qs;
        // Turning outside gives ps = 1 and a bore gives -1: start radius 10 and contour 15 become
        // p = -10 and -15, so p falls toward the contour either way.
        if (!g72) { ps = s.x >= cstart.x ? 1 : -1; qs = 1; }
        else { ps = s.z >= cstart.z ? 1 : -1; qs = 1; }  // facing cuts toward the axis
        std::vector<P2> poly = polyline(cs, d, g72, ps, qs);
        P2 s2 = g72 ? P2{ps * s.z, qs * s.x} : P2{ps * s.x, qs * s.z};
        auto toXZ = [&](double p, double q) {
            Vec3 v = s;
            if (g72) { v.z = p / ps; v.x = q / qs; } else { v.x = p / ps; v.z = q / qs; }
            return v;
        };
        // p may not fall along the contour, as a pass searches for one crossing. A pocket would
        // have several.
        for (size_t i = 1; i < poly.size(); ++i)
            if (poly[i].p < poly[i - 1].p - 1e-6) fail(ALM_CYCLE_CONTOUR);  // type II not supported
        // Passes begin at s2.q and cut toward smaller q, so a contour ending above it cannot be
        // reached.
        if (poly.back().q > s2.q + 1e-9) fail(ALM_CYCLE_CONTOUR);
        double pStart = poly.front().p;
        double pFeed = feed;
        long guard = 0;
        // From p 25 with a depth of 2 and a contour starting at 20, passes run at 23, 21 and 20;
        // the last is clamped, so it may be thinner.
        for (double p = s2.p - dep;; p -= dep) {
            if (++guard > 10000) fail(ALM_CYCLE_ARGUMENT);
            bool last = false;
            if (p <= pStart + 1e-9) { p = pStart; last = true; }
            double qc = poly.back().q;
            if (poly.front().p >= p) {
                qc = poly.front().q;
            } else {
                for (size_t i = 1; i < poly.size(); ++i) {
                    if (poly[i].p >= p) {
                        // poly[i] is the first point at or above p and the one before is below it,
                        // so the divisor is not zero. Between (20, 0) and (22, -10), p = 21 stops
                        // at q = -5.
                        double t = (p - poly[i - 1].p) / (poly[i].p - poly[i - 1].p);
                        qc = poly[i - 1].q + t * (poly[i].q - poly[i - 1].q);
                        break;
                    }
                }
            }
            if (qc < s2.q - 1e-9) {
                move(Cmd::Rapid, toXZ(p, s2.q));
                move(Cmd::Feed, toXZ(p, qc), pFeed);
                // Retracts by ret in both axes at once, but not past the start point in either
                // direction.
                double pe = std::min(p + ret, s2.p);
                move(Cmd::Feed, toXZ(pe, std::min(qc + ret, s2.q)), pFeed);
                move(Cmd::Rapid, toXZ(pe, s2.q));
            }
            if (last) break;
        }
        move(Cmd::Rapid, s);
        followContour(cs, d, feed / scale(), s);
        // The contour's lines are already cut; running on from the next line would cut them again
        // as plain moves.
        jumpTo_ = qi + 1;
        return Flow::Jump;
    }

    Flow g70(const Block& b) {
        int qi;
        Vec3 s = pos_;
        std::vector<Command> cs = contour(b, qi, false);
        // No allowance and feed -1, so the contour's own feeds apply. The contour is not jumped:
        // the program goes on after G70.
        followContour(cs, {}, -1, s);
        return Flow::Next;
    }

    Flow g73(const Block& b) {
        if (parameterBlock(b, 73)) {
            const Word *u = w(b, 'U'), *ww = w(b, 'W'), *r = w(b, 'R');
            g73i_ = u ? len(u) : 0;
            g73k_ = ww ? len(ww) : 0;
            g73n_ = r ? std::floor(r->value + 0.5) : 1;
            if (g73n_ < 1 || g73n_ > 999) fail(ALM_CYCLE_ARGUMENT);
            return Flow::Next;
        }
        int qi;
        Vec3 s = pos_;
        std::vector<Command> cs = contour(b, qi, true);
        Vec3 d;
        if (const Word* u = w(b, 'U')) d.x = len(u) / 2;
        if (const Word* ww = w(b, 'W')) d.z = len(ww);
        double feed = w(b, 'F') ? len(w(b, 'F')) : m_.feed * scale();
        int n = int(g73n_);
        for (int j = 0; j < n; ++j) {
            // k falls from 1 to 0 over the passes: with g73i_ = 4 and three passes, X is off by 4,
            // 2 and 0 beyond the allowance; a single pass uses 0.
            double k = n > 1 ? double(n - 1 - j) / (n - 1) : 0;
            Vec3 dj = {d.x + g73i_ * k, 0, d.z + g73k_ * k};
            followContour(cs, dj, feed / scale(), s);
        }
        jumpTo_ = qi + 1;
        return Flow::Jump;
    }

    // P/Q of the thread cycle: micrometres when written without a decimal point.
    double micro(const Word* x) const { return x->hasDecimal ? len(x) : x->value / 1000.0 * scale(); }

    Flow g76(const Block& b) {
        bool second = b.has('X') || b.has('U') || b.has('Z') || b.has('W');
        if (!second) {
            if (const Word* p = w(b, 'P')) {
                long long v = whole(p);
                if (v > 999999) fail(ALM_CYCLE_ARGUMENT);  // mmrraa
                // 21060 gives 2 finishing passes and an angle of 60 degrees; a count of 0 is
                // raised to 1.
                g76m_ = int(v / 10000);
                g76a_ = double(v % 100);
                if (g76m_ < 1) g76m_ = 1;
            }
            if (const Word* q = w(b, 'Q')) g76qmin_ = micro(q);
            if (const Word* r = w(b, 'R')) g76fin_ = len(r);
            return Flow::Next;
        }
        Vec3 s = pos_, t;
        target(b, t);
        const Word *p = w(b, 'P'), *q = w(b, 'Q');
        if (!p || !q) fail(ALM_CYCLE_ARGUMENT);
        double k = micro(p), dd = micro(q);
        double taper = w(b, 'R') ? len(w(b, 'R')) : 0;
        double lead = w(b, 'F') ? len(w(b, 'F')) : m_.feed * scale();
        if (k <= 0 || dd <= 0 || lead <= 0 || g76fin_ < 0 || g76fin_ >= k) fail(ALM_CYCLE_ARGUMENT);
        double sign = t.x <= s.x ? 1 : -1;  // outer threads cut toward the axis
        std::vector<double> depths;
        double prev = 0;
        // No thread needs a thousand passes: a first depth far below the height with no minimum
        // cut would make tens of thousands of moves a block, so such a cycle is refused.
        const size_t kMaxPasses = 1000;
        for (int n = 1;; ++n) {
            // Depth grows with the square root of the pass number, which keeps the cut area of a V
            // thread about equal: 0.5 gives 0.5, 0.707, 0.866. The minimum cut takes over once the
            // steps get smaller than it.
            double dn = std::max(dd * std::sqrt(double(n)), prev + g76qmin_);
            if (dn >= k - g76fin_ - 1e-9) break;
            if (depths.size() >= kMaxPasses) fail(ALM_CYCLE_ARGUMENT);
            depths.push_back(dn);
            prev = dn;
        }
        // With k = 1 and 0.1 left to finish, those three are followed by 0.9 and then by g76m_
        // passes at 1.
        if (g76fin_ > 0) depths.push_back(k - g76fin_);
        // g76m_ is at least 1, so depths holds something and front() below is valid.
        for (int i = 0; i < g76m_; ++i) depths.push_back(k);
        double tanHalf = std::tan(g76a_ / 2 * kPi / 180);
        for (double dep : depths) {
            // t.x is the root of the thread: at k = 1 and root radius 9, a depth of 0.5 cuts at
            // 9.5 outside.
            double x = t.x + sign * (k - dep);
            double dirZ = t.z < s.z ? -1 : 1;
            // A deeper pass starts further back, so it cuts mainly on one flank: at 60 degrees 1
            // mm more depth shifts the start by 0.577 mm.
            double zs = s.z - dirZ * (dep - depths.front()) * tanHalf;  // flank infeed
            move(Cmd::Rapid, {s.x, s.y, zs});
            move(Cmd::Rapid, {x + taper, s.y, zs});
            move(Cmd::Thread, {x, s.y, t.z}, lead);
            move(Cmd::Rapid, {s.x, s.y, t.z});
            move(Cmd::Rapid, s);
        }
        return Flow::Next;
    }

    // --- milling canned cycles -------------------------------------------------------------------
    void drillCycle(const Block& b, bool any, bool fresh) {
        // The initial level is the Z before the first cycle block; repeated holes keep it, though
        // G99 leaves Z at R after a hole.
        if (fresh || !inDrill_) {
            drillInit_ = pos_.z;
            inDrill_ = true;
        }
        if (!any && !b.has('R')) return;
        // Under G91, R counts from the initial level and Z from R: level 50, R-45 and Z-20 give R
        // 5 and bottom -15.
        if (const Word* r = w(b, 'R')) drillR_ = m_.absolute ? len(r) : drillInit_ + len(r);
        else if (fresh) drillR_ = pos_.z;
        Vec3 t;
        target(b, t);
        if (const Word* z = w(b, 'Z')) drillZ_ = m_.absolute ? len(z) : drillR_ + len(z);
        else if (fresh) fail(ALM_CYCLE_ARGUMENT);
        if (const Word* q = w(b, 'Q')) drillQ_ = std::fabs(len(q));
        if (m_.motion == 83 && drillQ_ <= 0) fail(ALM_CYCLE_ARGUMENT);
        // G98 goes back to the initial level, or to R if that is higher; otherwise the tool stops
        // at R.
        double ret = m_.returnLevel == 98 ? std::max(drillInit_, drillR_) : drillR_;
        move(Cmd::Rapid, {t.x, t.y, pos_.z});
        move(Cmd::Rapid, {t.x, t.y, drillR_});
        if (m_.motion == 81 || drillZ_ >= drillR_) {
            move(Cmd::Feed, {t.x, t.y, drillZ_});
        } else {
            double depth = drillR_;
            const double clear = 0.5;
            long guard = 0;
            // From R 2 to -10 with Q 5 it feeds to -3, -8 and -10. Between pecks it withdraws to R
            // and comes back at rapid to 0.5 above the last depth, as -2.5 after -3.
            while (depth > drillZ_ + 1e-9) {
                if (++guard > 10000) fail(ALM_CYCLE_ARGUMENT);
                double next = std::max(drillZ_, depth - drillQ_);
                if (depth < drillR_) move(Cmd::Rapid, {t.x, t.y, depth + clear});
                move(Cmd::Feed, {t.x, t.y, next});
                depth = next;
                if (depth > drillZ_ + 1e-9) move(Cmd::Rapid, {t.x, t.y, drillR_});
            }
        }
        move(Cmd::Rapid, {t.x, t.y, ret});
    }
};

} // namespace

ModalState powerOnModal(MachineKind kind) {
    ModalState m;
    if (kind == MachineKind::Lathe) {
        m.plane = 18;
        m.feedMode = FeedMode::PerRev;
    } else {
        m.plane = 17;
        m.feedMode = FeedMode::PerMinute;
    }
    return m;
}

// CommandList shares one stored state between commands whose states are equal here, so a field
// missing from this test could read back wrong.
bool ModalState::operator==(const ModalState& o) const {
    return motion == o.motion && plane == o.plane && units == o.units && absolute == o.absolute &&
           feedMode == o.feedMode && css == o.css && comp == o.comp && workOffset == o.workOffset &&
           lengthComp == o.lengthComp && lengthOffset == o.lengthOffset && returnLevel == o.returnLevel && feed == o.feed &&
           spindleS == o.spindleS && spindleLimit == o.spindleLimit && spindleDir == o.spindleDir &&
           coolant == o.coolant && tool == o.tool && toolOffset == o.toolOffset && lastM == o.lastM;
}

std::string ModalState::gText(MachineKind kind) const {
    char buf[96];
    if (kind == MachineKind::Lathe) {
        std::snprintf(buf, sizeof buf, "G%02d G18 G%d G%d G%d G%d G%d", motion, units, comp, workOffset,
                      css ? 96 : 97, feedMode == FeedMode::PerRev ? 99 : 98);
    } else {
        std::snprintf(buf, sizeof buf, "G%02d G%d G%d G%d G%d G%d G%d G%d G%d", motion, plane, absolute ? 90 : 91,
                      units, comp, lengthComp, workOffset, feedMode == FeedMode::PerRev ? 95 : 94, returnLevel);
    }
    return buf;
}

// run() may stop at an alarm or the program's end; finish() follows in both cases because a text
// error further down outranks the run's result.
Interpretation interpret(const MachineConfig& cfg, Providers& prov, const std::string& name,
                         const std::string& text, const InterpOptions& opt) {
    Interpretation out;
    Interp in(cfg, prov, opt, out);
    try {
        in.run(name, text);
    } catch (const Stop&) {
    } catch (const std::exception&) {
        out.alarm.code = ALM_STEP_LIMIT;  // out of memory on a runaway program
    }
    try {
        in.finish();
    } catch (const Stop&) {
    } catch (const std::exception&) {
    }
    // Back to a machine position, and to a diameter on a lathe. After a text error nothing counts
    // as run, so the start position is returned.
    Vec3 e = in.pos() + in.offset();
    if (cfg.kind == MachineKind::Lathe) e.x *= 2;
    out.endPosition = in.failedText() ? opt.startMachine : e;
    return out;
}

static std::string num(double v) {
    // Without this, tiny negative values could print as -0.000 and differ from 0.000 in the trace.
    if (std::fabs(v) < 0.0005) v = 0;
    return numtext::FixedA(v, 3);
}

static std::string traceLine(const Interpretation& in, const Command& c, const ModalState& modal, MachineKind kind) {
    bool lathe = kind == MachineKind::Lathe;
    std::string s;
    if (c.program != 0) s += in.programs[size_t(c.program)].name + ":";
    s += "L" + std::to_string(c.line + 1);
    if (c.blockN >= 0) s += " N" + std::to_string(c.blockN);
    // Gives lathe X as a diameter by doubling the radius; pre is put before each letter, so an
    // arc's centre reads CX and CZ.
    auto xyz = [&](const char* pre, const Vec3& v) {
        std::string r;
        if (lathe) r = std::string(" ") + pre + "X" + num(v.x * 2) + " " + pre + "Z" + num(v.z);
        else r = std::string(" ") + pre + "X" + num(v.x) + " " + pre + "Y" + num(v.y) + " " + pre + "Z" + num(v.z);
        return r;
    };
    auto feed = [&]() {
        return " F" + num(c.feed) + (c.feedMode == FeedMode::PerRev ? "/REV" : "/MIN");
    };
    switch (c.kind) {
    case Cmd::Rapid: s += " RAPID" + xyz("", c.end); if (c.ival == 28) s += " REF"; break;
    case Cmd::Feed: s += " FEED" + xyz("", c.end) + feed(); break;
    case Cmd::ArcCW: case Cmd::ArcCCW:
        s += c.kind == Cmd::ArcCW ? " ARC_CW" : " ARC_CCW";
        s += xyz("", c.end) + xyz("C", c.center) + feed();
        break;
    case Cmd::Thread: s += " THREAD" + xyz("", c.end) + " LEAD" + num(c.feed); break;
    case Cmd::Dwell: s += " DWELL " + num(c.value) + "S"; break;
    case Cmd::SpindleCW: s += " SPINDLE_CW S" + num(c.value); break;
    case Cmd::SpindleCCW: s += " SPINDLE_CCW S" + num(c.value); break;
    case Cmd::SpindleStop: s += " SPINDLE_STOP"; break;
    case Cmd::SpindleSpeed: s += " SPEED S" + num(c.value) + (c.css ? " CSS" : ""); break;
    case Cmd::CoolantOn: s += " COOLANT_ON"; break;
    case Cmd::CoolantOff: s += " COOLANT_OFF"; break;
    case Cmd::ToolChange: s += " TOOL T" + std::to_string(c.ival) + " D" + std::to_string(c.ival2); break;
    case Cmd::OffsetChange: {
        Vec3 o = c.offset;
        s += " OFFSET" + xyz("", o);
        break;
    }
    case Cmd::Stop: s += " STOP"; break;
    case Cmd::OptionalStop: s += " OPTIONAL_STOP"; break;
    case Cmd::End: s += " END M" + std::to_string(c.ival); break;
    case Cmd::ModalChange: s += " MODAL"; break;
    }
    // Just these two kinds append the G codes in force, since they stand for a state change and
    // not for a move.
    if (c.kind == Cmd::ModalChange || c.kind == Cmd::OffsetChange) s += " " + modal.gText(kind);
    return s;
}

// Decodes from a checkpoint for a single line; trace() keeps one reader over its loop, so records
// are decoded once.
std::string traceLine(const Interpretation& in, size_t index, MachineKind kind) {
    CommandList::Reader r;
    const Command& c = in.commands.read(r, index);
    return traceLine(in, c, r.modal, kind);
}

std::string trace(const Interpretation& in, MachineKind kind) {
    std::string s;
    CommandList::Reader r;
    for (size_t i = 0; i < in.commands.size(); ++i) {
        const Command& c = in.commands.read(r, i);
        s += traceLine(in, c, r.modal, kind);
        s += '\n';
    }
    if (in.alarm) s += in.alarm.describe() + "\n";
    return s;
}

} // namespace nc
