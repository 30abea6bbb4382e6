// The splash dialog's arithmetic: where the bar goes and what percentage a step count shows.
#pragma once
#include <windows.h>

struct SplashBar {
  RECT bar;   // the whole bar
  RECT fill;  // the filled part (starts empty)
  int width;  // bar width
};

// Bar 15 high and 90 % of the client width, centred across, in the middle of the lower half.
inline SplashBar LayoutSplashBar(int clientWidth, int clientHeight) {
  SplashBar s;
  s.width = (int)(clientWidth * 0.9);
  const int half = clientHeight / 2;
  const int top = half + (half - 15) / 2;
  const int left = (clientWidth - s.width) / 2;
  s.bar = RECT{left, top, left + s.width, top + 15};
  s.fill = RECT{left + 1, top + 1, left + 1, top + 15 - 1};
  return s;
}

// The fraction is kept as a 32-bit float, as the bar is drawn from it; 24 of 25 shows 95.
inline float SplashFraction(long steps, int total) { return total > 0 ? (float)steps / (float)total : 1.0f; }
inline int SplashPercent(long steps, int total) { return (int)(SplashFraction(steps, total) * 100.0); }
