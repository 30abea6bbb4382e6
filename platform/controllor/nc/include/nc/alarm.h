// Alarms raised by the part-program core: a number and a fixed text, plus where it happened.
#pragma once
#include <string>

namespace nc {

enum AlarmCode : int {
    ALM_NONE = 0,
    ALM_TOO_MANY_DIGITS = 3,
    ALM_ADDRESS_NOT_FOUND = 4,
    ALM_NO_DATA_AFTER_ADDRESS = 5,
    ALM_ILLEGAL_NEGATIVE = 6,
    ALM_ILLEGAL_DECIMAL = 7,
    ALM_ILLEGAL_ADDRESS = 9,
    ALM_IMPROPER_G = 10,
    ALM_FEED_ZERO = 11,
    ALM_UNCLOSED_COMMENT = 12,
    ALM_DUPLICATE_WORD = 13,
    ALM_ARC_RADIUS = 20,
    ALM_ILLEGAL_PLANE = 21,
    ALM_NO_SPINDLE_SPEED = 22,
    ALM_ILLEGAL_OFFSET_NUMBER = 30,
    ALM_ILLEGAL_DWELL = 31,
    ALM_ILLEGAL_TOOL_NUMBER = 32,  // a T word calls a tool no station of the turret or magazine has
    ALM_CYCLE_ARGUMENT = 62,
    ALM_CYCLE_BLOCK_NOT_FOUND = 63,
    ALM_CYCLE_CONTOUR = 65,
    ALM_IMPROPER_M = 66,
    ALM_PROGRAM_NOT_FOUND = 76,
    ALM_NESTING = 77,
    ALM_STEP_LIMIT = 78,
    ALM_NO_PROGRAM_END = 79,
    ALM_EMPTY_PROGRAM = 80,
    ALM_OVERTRAVEL_POS_X = 500,
    ALM_OVERTRAVEL_NEG_X = 501,
    ALM_OVERTRAVEL_POS_Y = 502,
    ALM_OVERTRAVEL_NEG_Y = 503,
    ALM_OVERTRAVEL_POS_Z = 504,
    ALM_OVERTRAVEL_NEG_Z = 505,
    ALM_RAPID_COLLISION = 600,
    ALM_MANUAL_COLLISION = 601,   // a jog, step or handwheel move ran its tool into the part
    // Any move, fed or rapid, program or manual: what ran into what.
    ALM_HOLDER_COLLISION = 602,
    ALM_BAR_COLLISION = 603,
    ALM_CHUCK_COLLISION = 604,
    ALM_HOLDER_CHUCK_COLLISION = 605,
    ALM_TABLE_COLLISION = 606,   // a milling cutter came down onto the machine's table
    ALM_SPINDLE_STOPPED_CUT = 607,   // a program's feed met the material with the spindle standing
};

// The fixed text of an alarm number ("" for unknown numbers).
const char* alarmText(int code);

struct Alarm {
    int code = ALM_NONE;
    int line = -1;           // 0-based line of the program text, -1 when not tied to a line
    std::string program;     // program name ("O0001"), empty when not tied to a program
    const char* detail = nullptr;  // a static text that says more than the number's own (what collided)
    explicit operator bool() const { return code != ALM_NONE; }
    const char* text() const { return detail ? detail : alarmText(code); }
    // "ALARM 010: IMPROPER G-CODE (O0001 LINE 3)" with a 1-based line number.
    std::string describe() const;
};

} // namespace nc
