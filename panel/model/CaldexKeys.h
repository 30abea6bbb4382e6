// The Caldex panel's key rules as plain tables: what each character key types (with SHIFT and
// multi-tap), what each mode key selects, what each hardware panel code (0-129) does, and the
// override steps. The panel runs the actions on its own thread.
#pragma once
#include <cstdint>

namespace caldexkeys {

// The decimal point as the panel hands it to its pages and input line.
constexpr wchar_t kPoint = 5001;
// Characters of the HOME/END key.
constexpr wchar_t kHome = 36, kEnd = 35;

struct CharKey {
  int id;
  wchar_t first;
  wchar_t second;  // 0: a one-character key
  bool shift;      // SHIFT types the second character (else the key always multi-taps)
};
// The character key with that control id; null for other ids.
const CharKey* CharKeyOf(int id);

// Multi-tap: one step of a two-character key. The caller says whether a typed character can be
// replaced where it went (open popup, program or offset page) and whether the list may start
// again there (open popup or program page).
enum class Tap { kType, kReplace, kNothing };
struct TapStep {
  Tap what = Tap::kNothing;
  wchar_t ch = 0;
  int index = 0;  // the tap index after the step
};
constexpr long kTapWindow = 1000;
TapStep MultiTap(int tapIndex, long lastTap, long now, const CharKey& key, bool canReplace, bool canRestart);

// Mode keys: control id -> SysMode, whether the popup must be closed, the mode-lamp letter.
struct ModeKey {
  int id;
  int mode;
  bool needsClosedPopup;
  uint8_t lamp;
};
const ModeKey* ModeKeyOf(int id);

// The hardware panel's codes.
enum class Kind : uint8_t {
  kNone,
  kKey,              // the on-screen key with that id (value), as a click does
  kType,             // types the character (value)
  kShift,            // toggles the shift flag
  kReset,            // conOnReset alone
  kToolChange,       // conOnChangeTool
  kLampReport,       // ReportSwitchLamp(value) only
  kHold,             // press starts, release stops (value: Hold)
  kSpindleStop,      // conOnRotateMainSpindle(0)
  kFeedHold,         // conOnFeedHold when powered
  kRapidOverride,    // value 1 up, 0 down
  kSpindleOverride,  // value 1 up, 0 down
  kProgramReference, // conReturn2ProgRef(-1)
};
enum Hold : int { kXPlus, kXMinus, kYPlus, kYMinus, kZPlus, kZMinus, kJogPlus, kJogMinus, kSpindleJog };
struct Action {
  Kind kind = Kind::kNone;
  int value = 0;
};
constexpr int kCodeCount = 130;
Action ActionOf(int code);
// A hardware key sends a press and a release: hold actions take both, every other action runs
// on the press only, so one press acts once.
inline bool Acts(const Action& a, uint8_t state) { return a.kind == Kind::kHold || state != 0; }

// Spindle override one step of 0.1 up or down within 0.0 .. 1.5: the new rate, or false at the
// bound. Rates that drifted by rounding still stop at the bound, and never go below 0.
bool SpindleStep(double rate, bool up, double* next);

// The PC keyboard on the panel: a key id to press (key) or a character to type (ch); false for
// keys the panel does not map. vk is the Windows virtual-key code. A PC key types its own
// character (the one its own key types first or second), never a multi-tap step.
struct PcAction {
  int key = 0;
  wchar_t ch = 0;
  bool editChar = false;  // ch is the HOME or END character (edit routing, not typing)
};
bool PcKey(unsigned vk, bool shift, PcAction* action);

// Override knobs: a click's angle around the knob's pivot selects the stop whose sector holds it.
enum class Knob { kRapid, kFeed, kSpindle };
struct KnobStop {
  double angle;  // degrees, counter-clockwise from the right, -180 < angle <= 180
  double rate;
};
// The stops of a knob (count in *count), their sector half-width in degrees.
const KnobStop* KnobStops(Knob knob, int* count, double* halfWidth);
// The angle of a click at (x, y) on a knob picture (left, top, right, bottom) in degrees: the
// pivot lies a knob-specific offset left of and below the picture's centre.
double KnobAngle(Knob knob, int x, int y, int left, int top, int right, int bottom);
// The first stop whose sector strictly holds the angle (across the +-180 seam); -1 for none.
int KnobStopAt(Knob knob, double angle);

}  // namespace caldexkeys
