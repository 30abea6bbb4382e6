#include "V70Layout.h"

int WindowWidth = 710;
int WindowHeight = 645;
int ScreenWidth = 240;
int ScreenLeft = 30;
int ScreenHeight = 214;
int RowHeight = 15;
int ScreenTop = 41;
// The derived start values, in this order (one translation unit: initialised top to bottom).
int PageHeight = ScreenHeight - 2 * RowHeight;
int TextFontHeight = RowHeight;
int HeavyFontHeight = static_cast<int>(RowHeight * 0.95);
int HostSized = 0;

void SizeLayoutToHost(int w, int h) {
  ScreenHeight = h;
  ScreenWidth = w;
  RowHeight = static_cast<int>(h * 0.08);
  ScreenTop = 0;
  ScreenLeft = 0;
  PageHeight = h - 2 * RowHeight;
  TextFontHeight = static_cast<int>(RowHeight * 0.92);
  HeavyFontHeight = static_cast<int>(RowHeight * 0.45);
  WindowWidth = w + 150;
  WindowHeight = h + 150;
  HostSized = 1;
}
