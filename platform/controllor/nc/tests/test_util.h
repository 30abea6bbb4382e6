/*
 * Gives interpreter tests their surroundings: a reader for files, a provider that answers program,
 * tool and offset queries from memory, and one machine set-up each for a lathe and a mill. The
 * provider answers from public maps and a station count, so a test sets its scene by filling them.
 */
#pragma once
#include "nc/interp.h"
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace nctest {

// Binary mode keeps the line ends as the file has them. A file that cannot be opened gives an
// empty string, just as an empty one does.
inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Programs by name, tool offsets 1..32 with a few non-zero ones, G54 at zero, G55 shifted, a
// turret of `stations` (0: none, every tool number is taken).
class FakeProviders : public nc::Providers {
public:
    std::map<std::string, std::string> programs;
    std::map<int, nc::ToolInfo> tools;
    int stations = 0;
    bool toolCallable(int tool) override { return stations == 0 || tool <= stations; }
    bool programText(const std::string& name, std::string& text) override {
        auto it = programs.find(name);
        if (it == programs.end()) return false;
        text = it->second;
        return true;
    }
    bool toolOffset(int n, nc::ToolInfo& out) override {
        // Offset 0 is accepted too; a number without an entry in the map answers a default
        // ToolInfo.
        if (n < 0 || n > 32) return false;
        auto it = tools.find(n);
        out = it == tools.end() ? nc::ToolInfo{} : it->second;
        return true;
    }
    nc::Vec3 workOffset(int index) override {
        if (index == 1) return {0, 0, -100};
        return {};
    }
};

inline nc::MachineConfig latheConfig() {
    nc::MachineConfig c;
    c.kind = nc::MachineKind::Lathe;
    c.stepBudget = 20000;
    c.reference = {200, 0, 300};
    c.home = {200, 0, 300};
    c.minLimit[0] = -10; c.maxLimit[0] = 400;
    c.minLimit[2] = -400; c.maxLimit[2] = 400;
    return c;
}

inline nc::MachineConfig millConfig() {
    nc::MachineConfig c;
    c.kind = nc::MachineKind::Mill;
    c.stepBudget = 20000;
    c.reference = {0, 0, 0};
    c.minLimit[0] = -500; c.maxLimit[0] = 500;
    c.minLimit[1] = -300; c.maxLimit[1] = 300;
    c.minLimit[2] = -400; c.maxLimit[2] = 100;
    return c;
}

} // namespace nctest
