/*
 * Remembers the text of the last started block and compares it at RESET with the text shown.
 */
#include "MdiRanBlock.h"

void MdiRanBlock::Started(const std::wstring& text) {
  m_text = text;
  m_started = true;
}

void MdiRanBlock::Ended() {
  m_text.clear();
  m_started = false;
}

bool MdiRanBlock::TakeOnReset(const std::wstring& shown) {
  const bool ran = m_started && !shown.empty() && shown == m_text;
  // Ended clears m_text, so the comparison has to come first.
  Ended();
  return ran;
}
