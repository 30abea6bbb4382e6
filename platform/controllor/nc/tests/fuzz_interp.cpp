// Coverage-guided fuzzing of the part-program core: the input is a program text (its first byte
// picks the machine and the switches). It is analysed and, when accepted, run instantly with the
// material model; a crash, a sanitizer report or a hang is a finding. Offline only, see
// nc/CMakeLists.txt (LATHE_FUZZ).
#include "nc/machine.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Subprograms the fuzzed text can call: one that calls itself, one with nothing in it, one
// that calls the empty one many times, and one whose text is the fuzzed program itself.
class FuzzProviders : public nc::Providers {
public:
    std::string self;
    bool programText(const std::string& name, std::string& text) override {
        if (name == "O1000") text = "G01 W-1 F0.1\nM98 P1000\nM99\n";
        else if (name == "O1001") text = "(NOTHING)\n";
        else if (name == "O1002") text = "M98 P1001 L9999\nM99\n";
        else if (name == "O0001") text = self;
        else return false;
        return true;
    }
    bool toolOffset(int n, nc::ToolInfo& out) override {
        if (n < 0 || n > 32) return false;
        out = nc::ToolInfo{};
        out.noseRadius = (n % 3) * 0.4;
        out.internal = n == 5;
        out.drill = n == 6;
        out.diameter = n == 6 ? 10 : 0;
        return true;
    }
    nc::Vec3 workOffset(int index) override { return {0, 0, index == 1 ? -100.0 : 0.0}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    unsigned flags = data[0];
    FuzzProviders prov;
    prov.self.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    nc::MachineConfig cfg;
    cfg.kind = (flags & 1) ? nc::MachineKind::Mill : nc::MachineKind::Lathe;
    cfg.stepBudget = 20000;
    cfg.maxCommands = 200000;
    cfg.acceleration = (flags & 2) ? 500 : 0;
    for (int a = 0; a < 3; ++a) { cfg.minLimit[a] = -1000; cfg.maxLimit[a] = 1000; }
    nc::Machine m(cfg, prov);
    nc::LatheStock stock(50, 80, (flags & 4) ? 20 : 0);
    if (cfg.kind == nc::MachineKind::Lathe) m.setStock(&stock);
    m.setRecordPath((flags & 8) != 0);
    m.switches().blockSkip = (flags & 16) != 0;
    if (!m.analyse("O0001", prov.self, (flags & 32) != 0)) {
        long steps = 0;
        m.runInstant([&steps](size_t, size_t) { return ++steps < 100000; });
    }
    return 0;
}
