// CModeBar: the one-row strip under the Caldex screen (ready state, mode, run state, alarm), in
// which one cell at a time can blink between two colour pairs once a second. Its timer is its own
// (kTimerId): the cell table's blink timer and handler stay the table's.
#pragma once

#include "KovCoordinateStatic.h"

class CModeBar : public CKovCoordinateStatic {
 public:
  enum { kTimerId = 0x4D42 };
  CModeBar() = default;
  ~CModeBar() override;

  // Starts the blink of (row, column) unless a blink runs already.
  void StartBlink(const int& row, const int& column);
  // Stops the blink and paints (row, column) in the steady colours.
  void StopBlink(const int& row, const int& column);
  // One blink step (the timer's tick).
  void BlinkStep();
  bool IsBlinking() const { return m_nModeTimer != 0; }

  COLORREF m_crBlinkBack = 0x000000;
  COLORREF m_crBlinkText = 0x0000FF;
  COLORREF m_crSteadyBack = 0;
  COLORREF m_crSteadyText = 0;
  bool m_bPhase = false;
  int m_nRow = 0;
  int m_nColumn = 0;
  UINT_PTR m_nModeTimer = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(int row, int column, COLORREF back, COLORREF text);
};
