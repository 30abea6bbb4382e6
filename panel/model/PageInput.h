// Small input rules of the position and setting pages. Portable: no Windows header.
#pragma once

#include <string>

namespace pageinput {

// Position page, relative view: the single-table row an address letter selects for clearing
// (U 1, V 2, W 3), -1 for any other character. V names the Y axis, which only a milling
// machine has: on a lathe it selects nothing.
int RelativeRowOfLetter(wchar_t letter, bool millingMachine);

// Setting page: axis from the first letter (X 0, Y 1, Z 2; *axis unchanged otherwise) and the
// value after it read in double precision as _wtof reads it (no number, or one beyond the
// range of a double, gives 0).
void SplitWorkInput(const std::wstring& input, int& axis, double& value);

}  // namespace pageinput
