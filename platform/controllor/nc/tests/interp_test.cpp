/*
 * Runs short NC programs through interpret() and checks the commands, end positions, modal states
 * and alarms that come back. Two tests read their programs from files under NC_TEST_DIR; the
 * others carry them inline. Each text goes in with a machine configuration, a FakeProviders that
 * answers for subprograms, tools and turret size, and sometimes options for the start state; run()
 * fills these with the golden defaults. The parser and CommandList, which keeps commands together
 * with their modal states, are also exercised directly, without interpret(). Tests build their own
 * providers and configurations, so none leans on state left by another.
 */
#include "test_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <vector>

using namespace nc;
using namespace nctest;

namespace {

// Returns bare file names, not paths, so callers prepend the directory again. A name must be
// longer than the extension, so a file called just ".nc" is skipped. A directory that cannot be
// opened gives an empty list rather than an error, which is why the file-driven tests assert that
// the list is not empty.
std::vector<std::string> listDir(const std::string& dir, const std::string& ext) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) out.push_back(n);
        }
        closedir(d);
    }
    // readdir gives no defined order; sorting keeps the sequence of files the same on every
    // machine.
    std::sort(out.begin(), out.end());
    return out;
}

// Subprograms are keyed by file name without the three characters of ".nc". The tool numbers here
// are relied on by expected values further down: tool 2's X4 Z5 and tool 1's length 100 by the end
// position table, the 4 stations by the T word test. Changing them means reworking those rows and
// possibly the golden traces.
FakeProviders goldenProviders() {
    FakeProviders p;
    std::string dir = std::string(NC_TEST_DIR) + "/golden/sub/";
    for (const std::string& f : listDir(dir, ".nc")) p.programs[f.substr(0, f.size() - 3)] = readFile(dir + f);
    ToolInfo t2;
    t2.geomX = 4; t2.geomZ = 5;
    p.tools[2] = t2;
    ToolInfo h1;
    h1.length = 100;
    p.tools[1] = h1;
    p.stations = 4;
    return p;
}

// Starts the machine at the configuration's home position, unlike the tests that call interpret()
// themselves. A null prov selects a fresh set of golden providers; a given one replaces it
// entirely, including its tools and stations.
Interpretation run(const std::string& text, MachineKind kind = MachineKind::Lathe, FakeProviders* prov = nullptr) {
    FakeProviders local = goldenProviders();
    MachineConfig cfg = kind == MachineKind::Lathe ? latheConfig() : millConfig();
    InterpOptions opt;
    opt.startMachine = cfg.home;
    return interpret(cfg, prov ? *prov : local, "O0001", text, opt);
}

} // namespace

// Every tests/golden/NAME.nc interprets to exactly tests/golden/NAME.trace ("mill_" names on a
// milling machine). NC_UPDATE_GOLDEN=1 rewrites the expected files.
TEST(Golden, TracesMatch) {
    std::string dir = std::string(NC_TEST_DIR) + "/golden/";
    std::vector<std::string> files = listDir(dir, ".nc");
    // Without this, a wrong NC_TEST_DIR would leave the loop with nothing to do and the test would
    // pass.
    ASSERT_FALSE(files.empty());
    // Only the variable's presence counts, so setting it to 0 also rewrites the files.
    bool update = std::getenv("NC_UPDATE_GOLDEN") != nullptr;
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test.
        MachineKind kind = f.rfind("mill_", 0) == 0 ? MachineKind::Mill : MachineKind::Lathe;
        Interpretation in = run(readFile(dir + f), kind);
        std::string got = trace(in, kind);
        std::string expPath = dir + f.substr(0, f.size() - 3) + ".trace";
        if (update) {
            // Binary mode keeps line ends as trace() wrote them, since the comparison is exact.
            // Nothing is compared in update mode, so the rewritten traces have to be read through
            // by hand.
            std::ofstream(expPath, std::ios::binary) << got;
            continue;
        }
        EXPECT_EQ(readFile(expPath), got);
    }
}

// Every tests/bad/NAME.nc starts with "; <alarm description>" and must raise exactly that.
TEST(Bad, ProgramsRaiseTheirAlarm) {
    std::string dir = std::string(NC_TEST_DIR) + "/bad/";
    std::vector<std::string> files = listDir(dir, ".nc");
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        std::string text = readFile(dir + f);
        // Cutting at either \r or \n keeps a CRLF file's \r out of the expected text. With no line
        // end at all, the whole text is the header.
        std::string first = text.substr(0, text.find_first_of("\r\n"));
        // A file without the header ends the whole test here, and the files sorted after it are
        // not tried.
        ASSERT_EQ(0u, first.rfind("; ", 0));
        MachineKind kind = f.rfind("mill_", 0) == 0 ? MachineKind::Mill : MachineKind::Lathe;
        // The header stays in the text that is interpreted, as a comment on its first line.
        Interpretation in = run(text, kind);
        ASSERT_TRUE(bool(in.alarm)) << "accepted";
        EXPECT_EQ(first.substr(2), in.alarm.describe());
    }
}

// End position (machine, lathe X as diameter) and modal codes after each program.
TEST(Interpreter, EndPositionAndModalTable) {
    // Expected machine positions are the programmed point plus whatever shifts are active. T0202
    // adds its offset: X 10 + 4 = 14, Z 1 + 5 = 6. G50 X0 Z0 at machine X100 Z50 makes that point
    // the origin, so X10 Z-5 ends at 110 and 45. G43 H1 adds the length 100 to Z0. In inches, X1.
    // is 25.4 mm. The lathe's G90 is a cycle that ends where it began, at X60 Z2, and blocks after
    // M30 have no effect.
    struct Case { MachineKind kind; const char* prog; double x, y, z; const char* modal; } cases[] = {
        {MachineKind::Lathe, "G00 X50 Z10", 50, 0, 10, "G00 G18 G21 G40 G54 G97 G99"},
        {MachineKind::Lathe, "G00 X50 Z10\nU-10 W-5", 40, 0, 5, "G00 G18 G21 G40 G54 G97 G99"},
        {MachineKind::Lathe, "G98 G01 X20 Z0 F100\nG03 X30 Z-5 R5", 30, 0, -5, "G03 G18 G21 G40 G54 G97 G98"},
        {MachineKind::Lathe, "G98 G01 X20 Z0 F100\nG02 X20 Z-10 R5", 20, 0, -10, "G02 G18 G21 G40 G54 G97 G98"},
        {MachineKind::Lathe, "G20 G00 X1. Z1.", 25.4, 0, 25.4, "G00 G18 G20 G40 G54 G97 G99"},
        {MachineKind::Lathe, "G96 S100 M03\nG42 G00 X10 Z1", 10, 0, 1, "G00 G18 G21 G42 G54 G96 G99"},
        {MachineKind::Lathe, "T0202\nG00 X10 Z1", 14, 0, 6, "G00 G18 G21 G40 G54 G97 G99"},   // offset X4 Z5
        {MachineKind::Lathe, "G55\nG00 X10 Z1", 10, 0, -99, "G00 G18 G21 G40 G55 G97 G99"},
        {MachineKind::Lathe, "G00 X100 Z50\nG50 X0 Z0\nG00 X10 Z-5", 110, 0, 45, "G00 G18 G21 G40 G54 G97 G99"},
        {MachineKind::Lathe, "G00 X10 Z1\nM30\nG00 X99 Z99", 10, 0, 1, "G00 G18 G21 G40 G54 G97 G99"},
        {MachineKind::Lathe, "G00 X60 Z2\nG90 X50 Z-20 F0.2 S100 M03", 60, 0, 2, "G90 G18 G21 G40 G54 G97 G99"},
        {MachineKind::Mill, "G91 G00 X10 Y5 Z-1\nX10", 20, 5, -1, "G00 G17 G91 G21 G40 G49 G54 G94 G98"},
        {MachineKind::Mill, "G17 G02 X20 Y0 I10 J0 F100", 20, 0, 0, "G02 G17 G90 G21 G40 G49 G54 G94 G98"},
        {MachineKind::Mill, "G18 G03 X10 Z10 R10 F100", 10, 0, 10, "G03 G18 G90 G21 G40 G49 G54 G94 G98"},
        {MachineKind::Mill, "G43 H1 G00 Z0\nG95", 0, 0, 100, "G00 G17 G90 G21 G40 G43 G54 G95 G98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        FakeProviders prov = goldenProviders();
        MachineConfig cfg = c.kind == MachineKind::Lathe ? latheConfig() : millConfig();
        InterpOptions opt;   // machine at zero
        // Called directly because run() would start from cfg.home, while the incremental G91 row
        // and the arcs are worked out from zero.
        Interpretation in = interpret(cfg, prov, "O0001", c.prog, opt);
        ASSERT_FALSE(bool(in.alarm)) << in.alarm.describe();
        EXPECT_NEAR(c.x, in.endPosition.x, 1e-9);
        EXPECT_NEAR(c.y, in.endPosition.y, 1e-9);
        EXPECT_NEAR(c.z, in.endPosition.z, 1e-9);
        // Guards the next line: on an empty list, size() - 1 would wrap round to a huge index.
        ASSERT_FALSE(in.commands.empty());
        EXPECT_EQ(c.modal, in.modalAfter(in.commands.size() - 1).gText(c.kind));
    }
}

// A T word is refused at its own block when the turret (or magazine) has no such tool, before
// anything of that block happens: the commands end with the block before it.
TEST(Interpreter, TWordsCallOnlyToolsTheTurretHas) {
    // With 4 stations the boundary lies between 4 and 5, tried in both the short and the
    // four-digit form. Tool 0 is accepted in each form, and T0501 shows that a valid offset number
    // does not rescue a missing tool.
    struct Case { MachineKind kind; const char* word; bool taken; } cases[] = {
        {MachineKind::Lathe, "T0404", true},  {MachineKind::Lathe, "T0400", true},
        {MachineKind::Lathe, "T0000", true},  {MachineKind::Lathe, "T4", true},
        {MachineKind::Lathe, "T0", true},     {MachineKind::Lathe, "T0505", false},
        {MachineKind::Lathe, "T0501", false}, {MachineKind::Lathe, "T5", false},
        {MachineKind::Lathe, "T9999", false}, {MachineKind::Lathe, "T12345", false},
        {MachineKind::Mill, "T4", true},      {MachineKind::Mill, "T0", true},
        {MachineKind::Mill, "T5", false},     {MachineKind::Mill, "T9999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The T word always stands on the second line, after one rapid; the alarm text and the
        // count of one command below depend on that layout.
        std::string prog = std::string("G00 X10 Z1\n") + c.word + (c.kind == MachineKind::Mill ? " M06" : "") +
                           "\nG00 X20\nM30";
        Interpretation in = run(prog, c.kind);
        if (c.taken) {
            EXPECT_TRUE(in.ok()) << in.alarm.describe();
            continue;
        }
        ASSERT_FALSE(in.ok());
        EXPECT_EQ("ALARM 032: ILLEGAL TOOL NUMBER (O0001 LINE 2)", in.alarm.describe());
        ASSERT_EQ(1u, in.commands.size());
        EXPECT_EQ(Cmd::Rapid, in.commands.back().kind);
        // The refused word must not have reached the modal state either, so the tool is still 0.
        EXPECT_EQ(0, in.modalAfter(0).tool);
    }
    // Without a turret every number is taken, as before.
    FakeProviders none;
    // Passing &none matters: the golden providers that run() would otherwise use have 4 stations
    // and would refuse tool 99.
    EXPECT_TRUE(run("T9901\nM30", MachineKind::Lathe, &none).ok());
}

// Arc centres: R picks the short arc, -R the long one; I/K are incremental from the start.
TEST(Interpreter, ArcCentres) {
    FakeProviders prov;
    MachineConfig cfg = millConfig();
    // From the origin to X10 Y10 with radius 10 there are two possible centres, (10,0) and (0,10);
    // direction and the sign of R choose between them. The short arc is a quarter circle, 10 *
    // pi/2 = 5 pi long, and the long one three quarters, 15 pi. In the last row the end equals the
    // start, which with I/J means a full circle: radius 5, length 10 pi.
    struct Case { const char* prog; double cx, cy; double len; } cases[] = {
        {"G17 G02 X10 Y10 R10 F100", 10, 0, 3.14159265358979 * 5},
        {"G17 G03 X10 Y10 R10 F100", 0, 10, 3.14159265358979 * 5},
        {"G17 G02 X10 Y10 R-10 F100", 0, 10, 3.14159265358979 * 15},
        {"G17 G02 X0 Y0 I5 J0 F100", 5, 0, 3.14159265358979 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        Interpretation in = interpret(cfg, prov, "O0001", c.prog);
        ASSERT_TRUE(in.ok()) << in.alarm.describe();
        const Command& a = in.commands.back();
        ASSERT_TRUE(a.isArc());
        EXPECT_NEAR(c.cx, a.center.x, 1e-9);
        EXPECT_NEAR(c.cy, a.center.y, 1e-9);
        EXPECT_NEAR(c.len, pathLength(a), 1e-9);
        Vec3 mid = pointAt(a, 0.5);
        // Checks that the halfway point lies on the circle. The rows have radius 10 except the
        // full circle, picked out by its centre X of 5, whose radius 5 is doubled to compare with
        // the same 10.
        EXPECT_NEAR(std::hypot(10, 0), std::hypot(mid.x - a.center.x, mid.y - a.center.y) * (c.cx == 5 ? 2 : 1), 1e-9);
    }
}

// MDI continues the machine's modal state; a lone modal block is reported as a modal change.
TEST(Interpreter, KeepModalAndModalChange) {
    FakeProviders prov;
    MachineConfig cfg = latheConfig();
    InterpOptions opt;
    opt.keepModal = true;
    opt.startModal = powerOnModal(MachineKind::Lathe);
    // The program gives neither F nor a spindle speed, so its G01 is only possible if feed mode
    // and feed both come from startModal.
    opt.startModal.feedMode = FeedMode::PerMinute;
    opt.startModal.feed = 150;
    Interpretation in = interpret(cfg, prov, "O0000", "G01 W-10\nG96\n", opt);
    ASSERT_TRUE(in.ok()) << in.alarm.describe();
    ASSERT_EQ(2u, in.commands.size());
    EXPECT_NEAR(150, in.commands[0].feed, 1e-12);
    EXPECT_EQ(Cmd::ModalChange, in.commands[1].kind);
    EXPECT_TRUE(in.modalAfter(1).css);
}

TEST(Parser, NumbersCommentsAndSkips) {
    // Each of the five lines becomes a block, the % lines and the unterminated last one included,
    // so a block's index is its line counted from 0.
    ParsedProgram p = parseProgram("O0001", "%\r\nO0001 (NAME)\r\n/N10 g1 x-1.5 z.25 ; tail\r\nN20 (a)(b) X+3 F1.\r\n%");
    ASSERT_FALSE(bool(p.alarm)) << p.alarm.describe();
    ASSERT_EQ(5u, p.blocks.size());
    EXPECT_EQ(1, p.blocks[1].programNumber);
    const Block& b = p.blocks[2];
    EXPECT_TRUE(b.skippable);
    EXPECT_EQ(10, b.n);
    // G, X and Z only: the N number is kept in b.n, and the slash and the comment leave no words.
    // The lower-case letters come back as capitals.
    ASSERT_EQ(3u, b.words.size());
    EXPECT_EQ('G', b.words[0].letter);
    EXPECT_DOUBLE_EQ(-1.5, b.find('X')->value);
    EXPECT_DOUBLE_EQ(0.25, b.find('Z')->value);
    EXPECT_DOUBLE_EQ(3, p.blocks[3].find('X')->value);
    EXPECT_TRUE(p.blocks[3].find('F')->hasDecimal);
    EXPECT_TRUE(p.blocks[4].empty());
}

namespace {

// Compares representation instead of value: == would accept 0.0 in place of -0.0 and so miss a
// lost sign.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult sameCommand(const Command& a, const Command& b) {
    // seq is not compared. Tests that care about block boundaries must check it themselves, as the
    // command store test does.
    bool ok = a.kind == b.kind && a.plane == b.plane && a.feedMode == b.feedMode && a.css == b.css &&
              a.program == b.program && a.line == b.line && a.blockN == b.blockN && a.ival == b.ival &&
              a.ival2 == b.ival2 && sameBits(a.value, b.value) && sameBits(a.feed, b.feed) &&
              sameBits(a.spindleLimit, b.spindleLimit) && sameBits(a.spindleS, b.spindleS);
    for (int i = 0; i < 3; ++i)
        ok = ok && sameBits(a.start[i], b.start[i]) && sameBits(a.end[i], b.end[i]) &&
             sameBits(a.center[i], b.center[i]) && sameBits(a.offset[i], b.offset[i]);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "commands differ";
}

} // namespace

// The compact command store gives back every field bit for bit, in order and at random, with
// the modal state after each command, whatever changed from one command to the next.
TEST(CommandStore, GivesBackEveryFieldBitExact) {
    std::vector<Command> cmds;
    std::vector<ModalState> modals;
    // The fixed seed makes each run draw the same sequence, so a failing index can be reproduced.
    // The seed must not be zero, because this shift and xor generator would then stay at zero.
    uint64_t s = 12345;
    auto rnd = [&s](uint32_t n) { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return uint32_t(s >> 11) % n; };
    // Mixes values that could tempt a compact store to shortcuts: unchanged, representable as a
    // float, needing full double precision, negative zero, beyond a float's range, and a small
    // step from the previous value.
    auto value = [&](double prev) {
        switch (rnd(6)) {
        case 0: return prev;
        case 1: return double(int(rnd(2000)) - 1000) / 4;          // exact in a float
        case 2: return (double(rnd(2000000)) - 1e6) / 997;          // needs a double
        case 3: return -0.0;
        case 4: return 1e300 * (rnd(2) ? 1 : -1);
        default: return prev + 0.1;
        }
    };
    // Both live outside the loop, so a field not redrawn in one round carries its value into the
    // next. This gives the runs of unchanged fields the store has to handle.
    Command c;
    ModalState m;
    long seq = 0;
    CommandList list;
    for (int i = 0; i < 3000; ++i) {
        c.kind = Cmd(rnd(unsigned(Cmd::ModalChange) + 1));
        if (rnd(3) == 0) ++seq;
        c.seq = seq;
        if (rnd(4) == 0) c.line = int(rnd(100000)) - 10;
        if (rnd(5) == 0) c.blockN = int(rnd(100000)) - 1;
        if (rnd(8) == 0) c.program = int(rnd(3));
        if (rnd(8) == 0) c.plane = (unsigned char)(17 + rnd(3));
        if (rnd(8) == 0) c.feedMode = rnd(2) ? FeedMode::PerRev : FeedMode::PerMinute;
        if (rnd(8) == 0) c.css = !c.css;
        // Must come before end is redrawn: c.end still holds the previous command's end here, so
        // three times in four the moves join up. The fourth case breaks the chain with an
        // unrelated start.
        c.start = rnd(4) == 0 ? Vec3{value(0), value(0), value(0)} : c.end;
        for (int a = 0; a < 3; ++a) c.end[a] = value(c.end[a]);
        for (int a = 0; a < 3; ++a) c.center[a] = rnd(2) ? c.start[a] : value(c.center[a]);
        if (rnd(10) == 0) for (int a = 0; a < 3; ++a) c.offset[a] = value(c.offset[a]);
        c.feed = value(c.feed);
        c.spindleS = value(c.spindleS);
        c.spindleLimit = rnd(10) == 0 ? value(c.spindleLimit) : c.spindleLimit;
        c.ival = rnd(3) ? 0 : int(rnd(200000)) - 100000;
        c.ival2 = rnd(3) ? 0 : int(rnd(100));
        c.value = rnd(2) ? 0.0 : value(c.value);
        m.motion = int(rnd(4));
        m.feed = value(m.feed);
        m.spindleS = value(m.spindleS);
        m.tool = rnd(10) == 0 ? int(rnd(12)) : m.tool;
        m.comp = 40 + int(rnd(3));
        cmds.push_back(c);
        modals.push_back(m);
        list.push_back(c, m);
    }
    ASSERT_EQ(cmds.size(), list.size());
    // The reader carries its state from one read to the next and holds the modal state of the
    // command just read, hence the pass in index order.
    CommandList::Reader r;
    for (size_t i = 0; i < cmds.size(); ++i) {
        Command got = list.read(r, i);
        got.seq = cmds[i].seq;   // block counts are renumbered; what counts is where they change
        ASSERT_TRUE(sameCommand(cmds[i], got)) << i;
        ASSERT_TRUE(modals[i] == r.modal) << i;
        // The feed is also compared by bits, since value() produces negative zeros that ordinary
        // equality cannot tell from 0.0.
        ASSERT_TRUE(sameBits(modals[i].feed, r.modal.feed)) << i;
        if (i > 0) {
            EXPECT_EQ(cmds[i].seq != cmds[i - 1].seq, list[i].seq != list[i - 1].seq) << i;
        }
    }
    // Indexing and modalAfter() work without a reader, so a jump to an arbitrary command must give
    // the same result as reading up to it.
    for (int k = 0; k < 500; ++k) {
        size_t i = rnd(uint32_t(cmds.size()));
        Command got = list[i];
        got.seq = cmds[i].seq;
        ASSERT_TRUE(sameCommand(cmds[i], got)) << i;
        ASSERT_TRUE(modals[i] == list.modalAfter(i)) << i;
    }
}

// G71-G73 take the contour after them, G70 the one before it: programs that number every
// roughing group alike run the same as programs with numbers of their own.
TEST(Interpreter, CycleContoursFoundByTheirNearestNumbers) {
    // One roughing and finishing group whose contour runs from block p to block q; x is the
    // contour's first diameter and tells the groups apart.
    auto group = [](int p, int q, int x) {
        char b[400];
        std::snprintf(b, sizeof b,
                      "G00 X62 Z2\nG71 U2 R0.5\nG71 P%d Q%d U0.4 W0.1 F0.3\nN%d G00 X%d\nG01 Z-10 F0.1\n"
                      "N%d X60\nG70 P%d Q%d\n", p, q, p, x, q, p, q);
        return std::string(b);
    };
    std::string alike = "S500 M03\n", own = alike;
    for (int g = 0; g < 4; ++g) {
        // Each group starts at a different diameter, 20, 28, 36 and 44, while N10 and N20 repeat.
        // A search that settled on the first N10 would cut X20 again in the later groups and
        // differ from the program numbered 10/20, 110/120, 210/220 and 310/320.
        alike += group(10, 20, 20 + 8 * g);
        own += group(10 + 100 * g, 20 + 100 * g, 20 + 8 * g);
    }
    alike += "M30\n";
    own += "M30\n";
    Interpretation a = run(alike), b = run(own);
    ASSERT_TRUE(a.ok()) << a.alarm.describe();
    ASSERT_TRUE(b.ok()) << b.alarm.describe();
    ASSERT_EQ(b.commands.size(), a.commands.size());
    for (size_t i = 0; i < a.commands.size(); ++i) {
        Command x = a.commands[i], y = b.commands[i];
        // The N numbers are the one intended difference between the two texts; the line numbers
        // agree, because both have the same layout.
        x.blockN = y.blockN;
        ASSERT_TRUE(sameCommand(x, y)) << i;
    }
}

// The step budget catches loops, not length: a long straight program passes a small budget,
// a short loop does not.
TEST(Interpreter, StepBudgetGrowsWithTheProgram) {
    FakeProviders prov;
    prov.programs["O1000"] = "G01 W-0.001 F0.1\n";
    MachineConfig cfg = latheConfig();
    // Both limits lie far below the 5000 moves of the long program, so it can pass only if the
    // allowance grows with the length of the text.
    cfg.stepBudget = 100;
    cfg.maxCommands = 100;
    std::string longProgram = "S500 M03\n";
    // Alternating steps of 0.001 cancel out, so the axis stays near its start however many blocks
    // are added.
    for (int i = 0; i < 5000; ++i) longProgram += i % 2 ? "G01 W-0.001 F0.1\n" : "G01 W0.001 F0.1\n";
    longProgram += "M30\n";
    EXPECT_TRUE(interpret(cfg, prov, "O0001", longProgram).ok());
    // Three lines of main program call a one-line subprogram 1000 times: little text, many steps.
    Interpretation loop = interpret(cfg, prov, "O0001", "S500 M03\nM98 P1000 L1000\nM30\n");
    EXPECT_EQ(ALM_STEP_LIMIT, loop.alarm.code);
}
