/*
 * Turns alarm codes into the operator's message text and formats a raised alarm as one line. The
 * number comes first, then the text looked up from the code, and the program position follows if
 * one is known. Nothing here raises an alarm or keeps state.
 */
#include "nc/alarm.h"
#include <cstdio>

namespace nc {

// The texts are string literals, so a caller must not free them. A code without a case gives an
// empty text, the same as ALM_NONE, so a new code also needs a line here or describe() shows just
// its number.
const char* alarmText(int code) {
    switch (code) {
    case ALM_NONE: return "";
    case ALM_TOO_MANY_DIGITS: return "TOO MANY DIGITS";
    case ALM_ADDRESS_NOT_FOUND: return "ADDRESS NOT FOUND";
    case ALM_NO_DATA_AFTER_ADDRESS: return "NO DATA AFTER ADDRESS";
    case ALM_ILLEGAL_NEGATIVE: return "ILLEGAL USE OF NEGATIVE SIGN";
    case ALM_ILLEGAL_DECIMAL: return "ILLEGAL USE OF DECIMAL POINT";
    case ALM_ILLEGAL_ADDRESS: return "ILLEGAL ADDRESS INPUT";
    case ALM_IMPROPER_G: return "IMPROPER G-CODE";
    case ALM_FEED_ZERO: return "FEED ZERO (COMMAND)";
    case ALM_UNCLOSED_COMMENT: return "COMMENT NOT CLOSED";
    case ALM_DUPLICATE_WORD: return "ADDRESS COMMANDED TWICE";
    case ALM_ARC_RADIUS: return "OVER TOLERANCE OF RADIUS";
    case ALM_ILLEGAL_PLANE: return "ILLEGAL PLANE AXIS COMMANDED";
    case ALM_NO_SPINDLE_SPEED: return "NO SPINDLE SPEED FOR FEED PER REVOLUTION";
    case ALM_ILLEGAL_OFFSET_NUMBER: return "ILLEGAL OFFSET NUMBER";
    case ALM_ILLEGAL_DWELL: return "ILLEGAL DWELL TIME";
    case ALM_ILLEGAL_TOOL_NUMBER: return "ILLEGAL TOOL NUMBER";
    case ALM_CYCLE_ARGUMENT: return "ILLEGAL COMMAND IN G70-G76";
    case ALM_CYCLE_BLOCK_NOT_FOUND: return "SEQUENCE NUMBER OF P/Q NOT FOUND";
    case ALM_CYCLE_CONTOUR: return "ILLEGAL CONTOUR IN G71-G73";
    case ALM_IMPROPER_M: return "IMPROPER M-CODE";
    case ALM_PROGRAM_NOT_FOUND: return "PROGRAM NOT FOUND";
    case ALM_NESTING: return "SUB PROGRAM NESTING ERROR";
    case ALM_STEP_LIMIT: return "PROGRAM STEP LIMIT EXCEEDED";
    case ALM_NO_PROGRAM_END: return "NO PROGRAM END";
    case ALM_EMPTY_PROGRAM: return "PROGRAM IS EMPTY";
    case ALM_OVERTRAVEL_POS_X: return "OVER TRAVEL +X";
    case ALM_OVERTRAVEL_NEG_X: return "OVER TRAVEL -X";
    case ALM_OVERTRAVEL_POS_Y: return "OVER TRAVEL +Y";
    case ALM_OVERTRAVEL_NEG_Y: return "OVER TRAVEL -Y";
    case ALM_OVERTRAVEL_POS_Z: return "OVER TRAVEL +Z";
    case ALM_OVERTRAVEL_NEG_Z: return "OVER TRAVEL -Z";
    case ALM_RAPID_COLLISION: return "RAPID MOVE INTO WORKPIECE";
    case ALM_MANUAL_COLLISION: return "MANUAL MOVE INTO WORKPIECE";
    case ALM_HOLDER_COLLISION: return "TOOL HOLDER HIT WORKPIECE";
    case ALM_BAR_COLLISION: return "BORING BAR HIT WORKPIECE";
    case ALM_CHUCK_COLLISION: return "TOOL HIT CHUCK";
    case ALM_HOLDER_CHUCK_COLLISION: return "TOOL HOLDER HIT CHUCK";
    case ALM_TABLE_COLLISION: return "TOOL HIT TABLE";
    case ALM_SPINDLE_STOPPED_CUT: return "CUTTING WITH SPINDLE STOPPED";
    default: return "";
    }
}

std::string Alarm::describe() const {
    char buf[96];
    // Pads to three digits: code 10 starts the text with "ALARM 010: ".
    std::snprintf(buf, sizeof buf, "ALARM %03d: ", code);
    std::string s = buf;
    s += text();
    if (line >= 0) {
        // buf was copied into s, so it can be used again; a suffix too long for it is cut by
        // snprintf, not written past the end.
        std::snprintf(buf, sizeof buf, " (%s LINE %d)", program.c_str(), line + 1);
        s += buf;
    }
    return s;
}

} // namespace nc
