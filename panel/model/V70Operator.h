// The V70 panel's override texts in plain C++.
#pragma once

#include <string>

namespace v70ops {

// The percent a rate shows, rounded to the nearest: the tenth steps add up to 0.8999... or 1.0999...
int OverridePercent(double rate);

// "进给倍率:NN%" of the rate.
std::wstring FeedOverrideText(double rate);

}  // namespace v70ops
