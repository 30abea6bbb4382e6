// The V70 panel's layout: plain globals read by the panel and by every page. They start with the
// panel's own size; a host that hands over a size (second-monitor hosting) resizes them to it.
#pragma once

extern int WindowWidth;     // panel window
extern int WindowHeight;
extern int ScreenWidth;     // emulated LCD screen
extern int ScreenLeft;
extern int ScreenHeight;
extern int RowHeight;       // title row and input row
extern int ScreenTop;
extern int PageHeight;      // page area between the two rows
extern int TextFontHeight;  // the panel's text fonts
extern int HeavyFontHeight;
extern int HostSized;       // 1 once the host gave the size

// The layout for a host-given size w x h (both non-zero); the caller checks that.
void SizeLayoutToHost(int w, int h);
