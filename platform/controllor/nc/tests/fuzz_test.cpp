// Deterministic pseudo-random sweep over the parser, interpreter and instant runner: any text
// must give a result or an alarm, never a crash or a hang.
#include "nc/machine.h"
#include "test_util.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdint>

using namespace nc;
using namespace nctest;

namespace {

// Xorshift generator with a fixed sequence per seed, so a failing program can be rebuilt from its
// seed alone.
struct Rng {
    uint64_t s;
    // The state must never be zero, because the shifts and xors would then yield zero forever. The
    // + 1 covers seed 0, which starts at state 1.
    explicit Rng(uint64_t seed) : s(seed * 2654435761u + 1) {}
    uint32_t next() {
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        return uint32_t(s >> 11);
    }
    // A bound of 0 gives 0 without a division and without advancing the state.
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// Whole words that random letters would seldom form. P1000 matches the self-calling O1000 that the
// first test registers, and the lone brackets and "%" upset the block structure.
const char* kWords[] = {"G00", "G01", "G02", "G03", "G04", "G17", "G18", "G19", "G20", "G21", "G28", "G32",
    "G40", "G41", "G42", "G43", "G49", "G50", "G54", "G55", "G59", "G70", "G71", "G72", "G73", "G76", "G80",
    "G81", "G83", "G90", "G91", "G92", "G94", "G95", "G96", "G97", "G98", "G99", "M00", "M01", "M02",
    "M03", "M04", "M05", "M06", "M08", "M09", "M30", "M98", "M99", "T0101", "T0202", "T1", "H1", "P1000",
    "P10", "Q20", "N10", "N20", "L3", "(C)", "/", ";", "%", "O0001", "(", ")", "F", "S", "X", "Z", "U", "W"};

std::string number(Rng& r) {
    // The forms use between one and six of the arguments passed below, and printf ignores the
    // surplus. With 12 and 7 as the first two, "%d.%03d" gives 12.007 and "-%d.%d" gives -12.7;
    // the last form can reach ten digits, beyond a 32-bit int.
    static const char* forms[] = {"%d", "%d.", "%d.%03d", "-%d.%d", ".%d", "-%d", "%d%d%d%d%d%d"};
    char b[64];
    int f = int(r.below(7));
    std::snprintf(b, sizeof b, forms[f], int(r.below(300)), int(r.below(1000)), int(r.below(10)),
                  int(r.below(10)), int(r.below(10)), int(r.below(10)));
    return b;
}

std::string randomProgram(Rng& r) {
    std::string s;
    int lines = 1 + int(r.below(25));
    for (int l = 0; l < lines; ++l) {
        // Zero words leaves a blank line, which the parser must accept too.
        int words = int(r.below(6));
        for (int w = 0; w < words; ++w) {
            switch (r.below(4)) {
            case 0: s += kWords[r.below(sizeof kWords / sizeof *kWords)]; break;
            case 1: s += char('A' + r.below(26)); s += number(r); break;
            case 2: s += "XZUWIKRFSPQYJ"[r.below(13)]; s += number(r); break;
            default:
                // About one word in 32 is a raw byte (1/4 times 1/8), which may be NUL or above
                // 127.
                if (r.below(8) == 0) s += char(r.below(256));
                else s += kWords[r.below(sizeof kWords / sizeof *kWords)];
            }
            // One time in three the space is left out, so words run together, as in G01X5.
            if (r.below(3)) s += ' ';
        }
        s += r.below(5) ? "\n" : "\r\n";
    }
    return s;
}

} // namespace

TEST(Fuzz, RandomProgramsNeverCrashOrHang) {
    FakeProviders prov;
    prov.programs["O1000"] = "G01 W-1 F0.1\nM98 P1000\nM99\n";   // recursive on purpose
    prov.programs["O0010"] = "U1\nM99\n";
    auto start = std::chrono::steady_clock::now();
    int accepted = 0;
    for (uint64_t seed = 1; seed <= 4000; ++seed) {
        Rng r(seed);
        std::string text = randomProgram(r);
        // Each text runs on both machine kinds, so each kind also meets words meant for the other.
        for (MachineKind kind : {MachineKind::Lathe, MachineKind::Mill}) {
            MachineConfig cfg = kind == MachineKind::Lathe ? latheConfig() : millConfig();
            Machine m(cfg, prov);
            LatheStock stock(50, 80);
            if (kind == MachineKind::Lathe) m.setStock(&stock);
            m.switches().blockSkip = (seed & 1) != 0;
            Alarm a = m.analyse("O0001", text);
            if (!a) {
                ++accepted;
                m.runInstant();
            } else {
                // A rejection must carry a message and a line that is not negative; the program
                // text is printed on failure.
                ASSERT_STRNE("", a.text()) << text;
                ASSERT_GE(a.line, 0);
            }
        }
    }
    // Guards the sweep itself: if nearly all texts were rejected, runInstant would hardly be
    // exercised.
    EXPECT_GT(accepted, 100);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The limit covers the whole sweep of 8000 analyses, not a single program.
    EXPECT_LT(secs, 60.0);
}

// Byte-level mutations of the golden programs.
TEST(Fuzz, MutatedGoldenProgramsNeverCrash) {
    FakeProviders prov;
    std::vector<std::string> seeds;
    for (const char* f : {"lathe_basic", "lathe_cycles", "lathe_g71_g70", "lathe_g72_g73_g76", "mill_basic", "mill_drill"})
        seeds.push_back(readFile(std::string(NC_TEST_DIR) + "/golden/" + f + ".nc"));
    // One generator serves all 3000 rounds, so a given round can be reproduced only by replaying
    // those before it.
    Rng r(7);
    for (int i = 0; i < 3000; ++i) {
        std::string t = seeds[r.below(uint32_t(seeds.size()))];
        int muts = 1 + int(r.below(4));
        // An erase can empty the text, and the next mutation needs a valid index, hence the check.
        for (int k = 0; k < muts && !t.empty(); ++k) {
            size_t p = r.below(uint32_t(t.size()));
            switch (r.below(3)) {
            case 0: t[p] = char(r.below(256)); break;
            case 1: t.erase(p, 1 + r.below(5)); break;
            default: t.insert(p, 1, "0123456789.-XZUWGMRPQ"[r.below(21)]);
            }
        }
        // The kind is chosen apart from the seed file, so lathe programs also run as mill programs
        // and the reverse.
        MachineKind kind = (i & 1) ? MachineKind::Mill : MachineKind::Lathe;
        MachineConfig cfg = kind == MachineKind::Lathe ? latheConfig() : millConfig();
        Machine m(cfg, prov);
        if (!m.analyse("O0001", t)) m.runInstant();
    }
    SUCCEED();
}

// Random operator actions on random programs: start, hold, resume, reset, single block,
// overrides, jogs; every call returns and the machine stays inside its limits.
TEST(Fuzz, RandomOperatorActionsOnRandomPrograms) {
    FakeProviders prov;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        // The offset yields the same texts as seeds 1001 to 1400 of the first test, here driven
        // step by step.
        Rng r(seed + 1000);
        std::string text = randomProgram(r);
        MachineKind kind = (seed & 1) ? MachineKind::Mill : MachineKind::Lathe;
        MachineConfig cfg = kind == MachineKind::Lathe ? latheConfig() : millConfig();
        cfg.acceleration = (seed % 3) ? 0 : 500;
        Machine m(cfg, prov);
        // The result is ignored on purpose: the operator actions must also hold up after a
        // rejected program.
        m.analyse("O0001", text);
        for (int step = 0; step < 300; ++step) {
            switch (r.below(24)) {
            case 0: m.cycleStart(); break;
            case 1: m.feedHold(); break;
            case 2: m.reset(); m.analyse("O0001", text); break;
            case 3: m.switches().singleBlock = !m.switches().singleBlock; break;
            // Gives 0 to 2.0 in steps of 0.1, so a feed override of zero occurs as well.
            case 4: m.switches().feedOverride = r.below(21) / 10.0; break;
            case 5: m.switches().rapidOverride = r.below(11) / 10.0; break;
            case 6: m.jogStart(int(r.below(3)), r.below(2) ? 1 : -1, r.below(2) != 0); break;
            case 7: m.jogStop(int(r.below(3))); break;
            case 8: m.handwheel(int(r.below(3)), int(r.below(21)) - 10, 0.1); break;
            case 9: m.referenceReturn(int(r.below(3))); break;
            case 10: m.switches().machineLock = !m.switches().machineLock; break;
            // Values 11 to 23 land here, so 13 of 24 steps let time pass, by 0 to 0.49 each.
            default: m.advance(r.below(50) / 100.0);
            }
            Vec3 p = m.positions().machine;
            for (int a = 0; a < 3; ++a) {
                // Checked after every action, not just at the end, so a brief overshoot is caught;
                // 1e-6 allows for rounding.
                ASSERT_GE(p[a], cfg.minLimit[a] - 1e-6);
                ASSERT_LE(p[a], cfg.maxLimit[a] + 1e-6);
            }
        }
    }
}
