/*
 * Blinks one cell of a coordinate table by swapping two colour pairs. StartBlink sets the
 * one-second timer and shows the blink pair, WindowProc turns each tick into BlinkStep, and
 * StopBlink ends the timer and leaves the steady pair.
 */
#include "ModeBar.h"

CModeBar::~CModeBar() {
  if (m_nModeTimer && m_hWnd) ::KillTimer(m_hWnd, m_nModeTimer);
}

void CModeBar::Paint(int row, int column, COLORREF back, COLORREF text) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  if (column < 0 || column >= static_cast<int>(m_rows[row].size())) return;
  CoordCell& cell = m_rows[row][column];
  cell.crBack = back;
  cell.crText = text;
  DrawCell(cell);
}

void CModeBar::StartBlink(const int& row, const int& column) {
  // A start during a blink is ignored and the first cell goes on, so StopBlink must come before
  // blinking another cell. A nonzero m_nModeTimer marks the blink as running, even without a
  // window.
  if (m_nModeTimer) return;
  m_nRow = row;
  m_nColumn = column;
  m_nModeTimer = m_hWnd ? ::SetTimer(m_hWnd, kTimerId, 1000, nullptr) : 0;
  if (!m_nModeTimer) m_nModeTimer = kTimerId;  // no window: the steps still alternate
  m_bPhase = true;
  Paint(row, column, m_crBlinkBack, m_crBlinkText);
}

void CModeBar::StopBlink(const int& row, const int& column) {
  if (m_nModeTimer) {
    if (m_hWnd) ::KillTimer(m_hWnd, kTimerId);
    m_nModeTimer = 0;
  }
  m_bPhase = false;
  Paint(row, column, m_crSteadyBack, m_crSteadyText);
}

void CModeBar::BlinkStep() {
  if (!m_nModeTimer) return;
  // The first tick after the start shows the steady pair: the start already showed the blink pair.
  if (m_bPhase) Paint(m_nRow, m_nColumn, m_crSteadyBack, m_crSteadyText);
  else Paint(m_nRow, m_nColumn, m_crBlinkBack, m_crBlinkText);
  m_bPhase = !m_bPhase;
}

LRESULT CModeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    BlinkStep();
    return 0;
  }
  return CKovCoordinateStatic::WindowProc(message, wParam, lParam);
}
