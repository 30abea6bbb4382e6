#include "nc/report.h"
#include <cmath>
#include <cstdio>

namespace nc {

std::string formatDuration(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    long tenths = std::lround(seconds * 10);
    long h = tenths / 36000, m = (tenths / 600) % 60, s = (tenths / 10) % 60, t = tenths % 10;
    char b[48];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld.%ld", h, m, s, t);
    return b;
}

std::string TimeReport::text() const {
    std::string s;
    char b[256];
    auto line = [&](const char* fmt, auto... args) {
        std::snprintf(b, sizeof b, fmt, args...);
        s += b;
        s += "\r\n";
    };
    line("Program %s%s", program.empty() ? "-" : program.c_str(), complete ? "" : " (not run to its end)");
    line("Total machining time %s", formatDuration(total).c_str());
    line("Cutting %s, %.3f mm", formatDuration(cutting).c_str(), cuttingDistance);
    line("Rapid %s, %.3f mm", formatDuration(rapid).c_str(), rapidDistance);
    line("Dwell %s", formatDuration(dwell).c_str());
    line("Tool changes %d, %s", toolChanges, formatDuration(toolChange).c_str());
    for (const auto& t : toolCutting)
        if (t.second > 0) line("Tool T%02d cutting %s", t.first, formatDuration(t.second).c_str());
    if (acceleration > 0)
        line("Assumptions: every move starts and stops at rest with %.0f mm/s2 acceleration;", acceleration);
    else
        line("Assumptions: moves reach their rate at once (no acceleration);");
    line("rapids at the machine's rate per axis x %.0f%%, feeds x %.0f%%; dwells as programmed;",
         rapidOverride * 100, feedOverride * 100);
    line("per-revolution feeds and threads at the commanded spindle speed, constant surface speed");
    line("from the diameter at each point, clamped by G50 S and the machine's %.0f rpm;", maxSpindle);
    line("each tool change takes %.1f s.", toolChangeTime);
    return s;
}

} // namespace nc
