// The hardware panel's key codes (0-129): what each one does on the Vantor panels. Plain C++ so
// the table is tested natively; the panel runs the actions on its own thread.
#pragma once
#include <cstdint>

namespace keydispatch {

enum class Kind : uint8_t {
  kNone,
  kKey,          // the on-screen key with that id, as a click does
  kReset,        // conOnReset alone (no MDI analysis)
  kToolChange,   // conOnChangeTool
  kHold,         // a hold operation: starts on press, stops on release (value: which)
  kSpindle,      // conOnRotateMainSpindle(value), no power test
  kCycleStart,
  kFeedHold,     // conOnFeedHold when powered
};

// Hold operations, in the order of the codes 84-91, then the spindle jog of code 127.
enum Hold : int { kXPlus, kXMinus, kYPlus, kYMinus, kZPlus, kZMinus, kJogPlus, kJogMinus, kSpindleJog };

struct Action {
  Kind kind = Kind::kNone;
  int value = 0;       // key id, hold operation or spindle direction
  bool multiTap = false;
  int key = 0;         // the panel's key this code stands for: without it the code does nothing (0: none)
};

constexpr int kCodeCount = 130;
Action ActionOf(int code);

// A physical key sends a press and a release: hold actions use both, every other action runs on
// the press only, so one key acts once.
inline bool Acts(const Action& a, uint8_t state) { return a.kind == Kind::kHold || state != 0; }

}  // namespace keydispatch
