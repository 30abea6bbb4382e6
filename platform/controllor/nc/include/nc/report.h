// Machining-time report gathered while a program runs (timed or instant).
#pragma once
#include <map>
#include <string>

namespace nc {

struct TimeReport {
    std::string program;
    double total = 0;          // seconds from cycle start to the end
    double cutting = 0, cuttingDistance = 0;   // feed, arc and thread moves
    double rapid = 0, rapidDistance = 0;
    double dwell = 0;
    double toolChange = 0;
    int toolChanges = 0;
    std::map<int, double> toolCutting;          // tool number -> cutting seconds
    // assumptions of the model, filled by the machine that ran the program
    double acceleration = 0, toolChangeTime = 0, maxSpindle = 0;
    double feedOverride = 1, rapidOverride = 1;
    bool complete = false;     // ran to the program end
    // The report as lines of text (CR LF separated), assumptions included.
    std::string text() const;
};

// "hh:mm:ss.s"
std::string formatDuration(double seconds);

} // namespace nc
