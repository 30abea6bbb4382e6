/*
 * Renders a machining time estimate as plain text with CRLF line ends. TimeReport::text builds one
 * string line by line, putting the accumulated times through formatDuration, then closes with the
 * assumptions behind the figures.
 */
#include "nc/report.h"
#include <cmath>
#include <cstdio>

#include "numtext.h"

namespace nc {

std::string formatDuration(double seconds) {
    // Written as a negated test so that NaN, like a negative time, becomes zero.
    if (!(seconds > 0)) seconds = 0;
    // Rounding once, before the split, lets a carry reach the minutes: 59.96 s becomes 600 tenths
    // and prints 00:01:00.0, not 60 seconds.
    long tenths = std::lround(seconds * 10);
    long h = tenths / 36000, m = (tenths / 600) % 60, s = (tenths / 10) % 60, t = tenths % 10;
    char b[48];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld.%ld", h, m, s, t);
    return b;
}

std::string TimeReport::text() const {
    std::string s;
    char b[256];
    // Text beyond 255 characters is cut off, for example by a long program name; the line end is
    // added afterwards, so it survives.
    auto line = [&](const char* fmt, auto... args) {
        std::snprintf(b, sizeof b, fmt, args...);
        s += b;
        s += "\r\n";
    };
    line("Program %s%s", program.empty() ? "-" : program.c_str(), complete ? "" : " (not run to its end)");
    line("Total machining time %s", formatDuration(total).c_str());
    // Numbers go through numtext: the report reads the same under any locale.
    line("Cutting %s, %s mm", formatDuration(cutting).c_str(), numtext::FixedA(cuttingDistance, 3).c_str());
    line("Rapid %s, %s mm", formatDuration(rapid).c_str(), numtext::FixedA(rapidDistance, 3).c_str());
    line("Dwell %s", formatDuration(dwell).c_str());
    line("Tool changes %d, %s", toolChanges, formatDuration(toolChange).c_str());
    for (const auto& t : toolCutting)
        if (t.second > 0) line("Tool T%02d cutting %s", t.first, formatDuration(t.second).c_str());
    if (acceleration > 0)
        line("Assumptions: every move starts and stops at rest with %s mm/s2 acceleration;",
             numtext::FixedA(acceleration, 0).c_str());
    else
        line("Assumptions: moves reach their rate at once (no acceleration);");
    // Overrides are held as fractions, so 0.5 prints as 50%.
    line("rapids at the machine's rate per axis x %s%%, feeds x %s%%; dwells as programmed;",
         numtext::FixedA(rapidOverride * 100, 0).c_str(), numtext::FixedA(feedOverride * 100, 0).c_str());
    line("per-revolution feeds and threads at the commanded spindle speed, constant surface speed");
    line("from the diameter at each point, clamped by G50 S and the machine's %s rpm;",
         numtext::FixedA(maxSpindle, 0).c_str());
    line("each tool change takes %s s.", numtext::FixedA(toolChangeTime, 1).c_str());
    return s;
}

} // namespace nc
