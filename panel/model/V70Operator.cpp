/*
 * Turns an override rate into a rounded whole percent and its label: 0.8999 gives 90.
 */
#include "V70Operator.h"

#include <cmath>

namespace v70ops {

int OverridePercent(double rate) { return static_cast<int>(std::lround(rate * 100.0)); }

std::wstring FeedOverrideText(double rate) { return L"进给倍率:" + std::to_wstring(OverridePercent(rate)) + L"%"; }

}  // namespace v70ops
