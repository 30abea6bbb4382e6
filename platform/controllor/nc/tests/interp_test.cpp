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
