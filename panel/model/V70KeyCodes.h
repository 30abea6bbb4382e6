// The hardware panel's key codes on the V70 panel: the same kinds of action as the other Vantor
// panels (KeyDispatch.h), with the V70's own keys (CHG, CAN, IN, INSERT, DEL and SET codes, the
// 100 % override keys, no rate keys). Codes above 123 do nothing.
#pragma once

#include "KeyDispatch.h"

namespace v70keys {

keydispatch::Action ActionOf(int code);

}  // namespace v70keys
