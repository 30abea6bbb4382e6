// Records and numbers shared by the controller core and its callers. Plain C++ with no Windows
// header, so the portable parts of the core (and their native tests) use the same layouts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A program as the core hands it out: one wide string per line, without line ends. The core owns
// every such object; it stays valid until the core replaces it with a newer text of the same kind.
typedef std::vector<std::wstring> ConProgramText;

// Spindle direction, one meaning wherever it travels: conOnRotateMainSpindle's argument, the low
// byte of WM_SYS_SPINDLE_STATE and the byte the direction callback (conSetCallBackMSDirection)
// points to. M03 turns the spindle clockwise, M04 counter-clockwise.
enum ConSpindleDirection : uint8_t { CON_SPINDLE_STOP = 0, CON_SPINDLE_CW = 1, CON_SPINDLE_CCW = 2 };

// The machine's two direction lamps (frames "CW" and "CCW") for a reported direction: the lamp
// of the direction the spindle turns, none when it stands. False for a byte that is no
// direction: the lamps keep their state.
struct ConSpindleLamps {
  bool cw = false;
  bool ccw = false;
};
inline bool ConSpindleLampsFor(uint8_t direction, ConSpindleLamps& lamps) {
  if (direction > CON_SPINDLE_CCW) return false;
  lamps.cw = direction == CON_SPINDLE_CW;
  lamps.ccw = direction == CON_SPINDLE_CCW;
  return true;
}

// Operating modes (conSysModeSelect / conSysModeCmp). SYSMODE_NONE before the first selection.
enum SysMode {
  SYSMODE_NONE = -1,
  SYSMODE_EDIT = 0,
  SYSMODE_MDI = 1,
  SYSMODE_AUTO = 2,
  SYSMODE_STEP = 4,
  SYSMODE_REF = 5,
  SYSMODE_JOG = 6,
  SYSMODE_MPG = 7
};

// Window messages the core posts to the window given to conSetSystemHwnd (WM_USER + 300 ... + 329).
// "text" parameters are wide strings allocated by the core: the receiver reads them during the
// message and hands each back once with conFree (null is allowed). Program texts are ConProgramText
// objects owned by the core and are never freed by the receiver.
enum SysNotify : unsigned {
  WM_SYS_EXEC_LINE = 1324,          // wParam: index of the executing program line
  WM_SYS_ABS_POS = 1325,            // wParam: axis 0 X, 1 Y, 2 Z; lParam: text
  WM_SYS_REL_POS = 1326,            // wParam: axis; lParam: text
  WM_SYS_DIST_TO_GO = 1327,         // wParam: axis; lParam: text
  WM_SYS_SPARE_TEXT = 1328,         // lParam: text (only to be freed)
  WM_SYS_MACH_POS = 1329,           // wParam: axis; lParam: text
  WM_SYS_CUT_TIME = 1330,           // wParam: second time text; lParam: cutting-time text
  WM_SYS_SPINDLE_TOOL = 1332,       // wParam: spindle speed (signed); low byte of lParam: tool number
  WM_SYS_REF_LAMP = 1333,           // wParam: axis 0..3; lParam: non-zero at the reference point
  WM_SYS_SPINDLE_STATE = 1334,      // low byte of wParam: 0 stopped, 1 clockwise, 2 counter-clockwise
  WM_SYS_ALARM = 1335,              // low 16 bits of wParam: alarm number; high 16 bits non-zero: raised
  WM_SYS_RUN_STATE = 1336,          // wParam: non-zero while a program runs, 0 when it ended
  WM_SYS_PROGRAM_RESET = 1337,      // wParam: const ConProgramText* or 0
  WM_SYS_PROGRAM_TEXT = 1338,       // wParam: const ConProgramText*
  WM_SYS_WORK_COORD = 1340,         // lParam: active work-coordinate code 54..59
  WM_SYS_M_CODE = 1341,             // low byte of wParam: M code
  WM_SYS_CYCLE_START = 1342,        // request (also posted by the host)
  WM_SYS_FEED_HOLD = 1343,          // request (also posted by the host)
  WM_SYS_BUFFER_RESET = 1344,
  WM_SYS_WORKCOORD_CHANGED = 1345,
  WM_SYS_PART_COUNT = 1347,         // low 16 bits of wParam, signed: machined parts
  WM_SYS_FEED_RATE = 1350,          // wParam: programmed feed in thousandths (unsigned)
  WM_SYS_ACTUAL_FEED = 1351,        // wParam: actual feed in thousandths (unsigned)
  // lParam: text of the modal codes in force, words apart: the motion group's G code first, the
  // other groups' G codes, "F" and the modal feed as programmed, then "M" and the last M code of
  // the run when one ran ("G01 G18 G21 G40 G54 G97 G98 F300 M03"). Sent at power on, for each
  // block, at RESET and when a run starts.
  WM_SYS_MODAL_CODES = 1352,
  WM_SYS_BLOCK_NUMBER = 1353        // wParam: current block (N) number
};

// Machine parameters (conGetMachineParams). Callers rely on byte 65 (1 = milling machine) and copy
// the first 68 bytes; the other fields are the core's own.
#pragma pack(push, 1)
struct ConMachineParams {
  double xTravel;          // 0
  double yTravel;          // 8
  double zTravel;          // 16
  double rapidFeed;        // 24, mm/min
  double jogFeed;          // 32, mm/min
  int32_t maxSpindle;      // 40, rpm
  int32_t stationCount;    // 44
  int32_t reserved[4];     // 48
  uint8_t axisCount;       // 64
  uint8_t machineKind;     // 65: 1 milling machine, 0 lathe
  uint8_t reserved2[62];   // 66
};
#pragma pack(pop)
static_assert(offsetof(ConMachineParams, machineKind) == 65, "callers read byte 65");
static_assert(sizeof(ConMachineParams) == 128, "record size");

// One tool of the magazine or a turret station (the tool magazine dialog's field order).
struct ToolRecord {
  double length;
  double unused;
  double diameter;
  double width;
  double insertLength;
  double insertWidth;
  double insertAngle;
  double insertThickness;
  double placeRatio;
  double noseRadius;
  double feed;
  double rpm;
  int32_t toolNumber;      // below 1: no tool
  uint8_t horizontal;
  uint8_t cutDirection;
  uint8_t station;
  uint8_t type;
  uint8_t insertType;
  uint8_t material;
};

// The workpiece as the host's workpiece dialog describes it (conWPReset).
struct WorkpieceRecord {
  float values[8];         // dialog values f2, f3, f1, f4, f5, f7, then 50, 50
  int32_t segments;        // 40
  uint8_t flag;            // dialog byte b6
};

// Tool magazine types (conToolMagTypeCount; conToolMagGetToolTypeText reads "TOOLTYPE_<n>"). The
// tool magazine dialog keys its field rules and pictures on these numbers.
enum ConToolType : uint8_t {
  CON_TOOL_TURNING = 0, CON_TOOL_BORING = 1, CON_TOOL_GROOVING = 2, CON_TOOL_THREADING = 3,
  CON_TOOL_DRILL = 4, CON_TOOL_INNER_GROOVING = 5, CON_TOOL_INNER_THREADING = 6,
  CON_TOOL_ROUND_INSERT = 7, CON_TOOL_FACING = 8, CON_TOOL_PARTING = 9, CON_TOOL_TAP = 10,
  CON_TOOL_PROFILING = 11, CON_TOOL_FORM = 12, CON_TOOL_CHAMFER = 13, CON_TOOL_REAMER = 14,
  CON_TOOL_CENTRE_DRILL = 15, CON_TOOL_BORING_HEAD = 16, CON_TOOL_BALL_MILL = 17,
  CON_TOOL_SETTER = 18, CON_TOOL_FINISHING = 19, CON_TOOL_INNER_ROUND = 20,
  CON_TOOL_BACK_TURNING = 21, CON_TOOL_END_MILL = 22, CON_TOOL_BULL_MILL = 23,
  CON_TOOL_TYPE_COUNT = 24
};
// Tools that cut inside a bore, tools that cut along the spindle axis, and milling cutters.
inline bool ConToolIsInternal(int t) {
  return t == CON_TOOL_BORING || t == CON_TOOL_INNER_GROOVING || t == CON_TOOL_INNER_THREADING ||
         t == CON_TOOL_INNER_ROUND || t == CON_TOOL_BORING_HEAD;
}
inline bool ConToolIsAxial(int t) {
  return t == CON_TOOL_DRILL || t == CON_TOOL_TAP || t == CON_TOOL_CHAMFER || t == CON_TOOL_REAMER ||
         t == CON_TOOL_CENTRE_DRILL;
}
inline bool ConToolIsMill(int t) {
  return t == CON_TOOL_BALL_MILL || t == CON_TOOL_END_MILL || t == CON_TOOL_BULL_MILL;
}
