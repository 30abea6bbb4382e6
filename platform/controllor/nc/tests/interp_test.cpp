#include "test_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <dirent.h>
#include <vector>

using namespace nc;
using namespace nctest;

namespace {

std::vector<std::string> listDir(const std::string& dir, const std::string& ext) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) out.push_back(n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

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
    return p;
}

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
    ASSERT_FALSE(files.empty());
    bool update = std::getenv("NC_UPDATE_GOLDEN") != nullptr;
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        MachineKind kind = f.rfind("mill_", 0) == 0 ? MachineKind::Mill : MachineKind::Lathe;
        Interpretation in = run(readFile(dir + f), kind);
        std::string got = trace(in, kind);
        std::string expPath = dir + f.substr(0, f.size() - 3) + ".trace";
        if (update) {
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
        std::string first = text.substr(0, text.find_first_of("\r\n"));
        ASSERT_EQ(0u, first.rfind("; ", 0));
        MachineKind kind = f.rfind("mill_", 0) == 0 ? MachineKind::Mill : MachineKind::Lathe;
        Interpretation in = run(text, kind);
        ASSERT_TRUE(bool(in.alarm)) << "accepted";
        EXPECT_EQ(first.substr(2), in.alarm.describe());
    }
}

// End position (machine, lathe X as diameter) and modal codes after each program.
TEST(Interpreter, EndPositionAndModalTable) {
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
        Interpretation in = interpret(cfg, prov, "O0001", c.prog, opt);
        ASSERT_FALSE(bool(in.alarm)) << in.alarm.describe();
        EXPECT_NEAR(c.x, in.endPosition.x, 1e-9);
        EXPECT_NEAR(c.y, in.endPosition.y, 1e-9);
        EXPECT_NEAR(c.z, in.endPosition.z, 1e-9);
        ASSERT_FALSE(in.commands.empty());
        EXPECT_EQ(c.modal, in.modalAfter(in.commands.size() - 1).gText(c.kind));
    }
}

// Arc centres: R picks the short arc, -R the long one; I/K are incremental from the start.
TEST(Interpreter, ArcCentres) {
    FakeProviders prov;
    MachineConfig cfg = millConfig();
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
    ParsedProgram p = parseProgram("O0001", "%\r\nO0001 (NAME)\r\n/N10 g1 x-1.5 z.25 ; tail\r\nN20 (a)(b) X+3 F1.\r\n%");
    ASSERT_FALSE(bool(p.alarm)) << p.alarm.describe();
    ASSERT_EQ(5u, p.blocks.size());
    EXPECT_EQ(1, p.blocks[1].programNumber);
    const Block& b = p.blocks[2];
    EXPECT_TRUE(b.skippable);
    EXPECT_EQ(10, b.n);
    ASSERT_EQ(3u, b.words.size());
    EXPECT_EQ('G', b.words[0].letter);
    EXPECT_DOUBLE_EQ(-1.5, b.find('X')->value);
    EXPECT_DOUBLE_EQ(0.25, b.find('Z')->value);
    EXPECT_DOUBLE_EQ(3, p.blocks[3].find('X')->value);
    EXPECT_TRUE(p.blocks[3].find('F')->hasDecimal);
    EXPECT_TRUE(p.blocks[4].empty());
}
