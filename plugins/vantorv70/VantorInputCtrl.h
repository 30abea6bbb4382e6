// CVantorInputCtrl: the V70 panel's input line under the screen pages. Its entry is its window
// text, stored and drawn by the base, except while the entry refuses what is typed: then the line
// shows the entry with the refused letter (or a sign) in the alarm colour, and the entry is kept
// apart. The typing rules are the model's (V70Input.h).
#pragma once

#include <string>

#include "V70Input.h"
#include "VantorBaseStatic.h"

class CVantorInputCtrl : public CVantorBaseStatic {
 public:
  // The entry typed: what the pages read.
  std::wstring Text() const { return m_bRefused ? m_entry : std::wstring(m_strText.GetString()); }
  // What the line shows.
  std::wstring Shown() const { return std::wstring(m_strText.GetString()); }
  // Any new text starts a new entry: a refusal ends with it.
  void SetTextValue(const std::wstring& text) {
    EndRefusal();
    SetText(CString(text.c_str()));
  }
  void AppendChar(wchar_t c) {
    if (!m_bRefused) SetTextValue(v70input::AppendChar(Text(), c));
  }
  void AppendRaw(wchar_t c) {
    if (!m_bRefused) SetTextValue(v70input::AppendRaw(Text(), c));
  }
  void AppendOffsetDigit(wchar_t c) {
    std::wstring out;
    if (!m_bRefused && v70input::AppendOffsetDigit(Text(), c, &out)) SetTextValue(out);
  }
  void SetIndexPrefix(const std::wstring& number) { SetTextValue(v70input::IndexPrefix(number)); }
  bool IsDigitMode() const { return v70input::IsDigitMode(Text()); }
  void GetDouble(double* out) const { *out = v70input::GetDouble(Text()); }
  // The address prompt: a letter is expected.
  void Reset() { SetTextValue(v70input::kAddressPrompt); }

  // A letter the entry cannot take (a second address, or a letter where only digits go): what
  // follows would join the word typed before it and make a value nobody typed, so the entry takes
  // nothing more until it is ended or cancelled. The line shows the letter after the entry.
  void RefuseLetter(wchar_t c) { Refuse(Text() + c); }
  // A refusal that tells the trainee what to do instead; the entry is kept as it was.
  void RefuseWithSign(const wchar_t* sign) { Refuse(sign); }
  bool Refused() const { return m_bRefused; }
  // The colour of an entry that refused nothing.
  void SetTextColour(COLORREF colour) {
    m_crKept = colour;
    if (!m_bRefused) m_crText = colour;
  }
  // The alarm red of the mode field.
  static constexpr COLORREF kRefusedColour = 0x0000FF;

 private:
  void Refuse(const std::wstring& shown) {
    if (m_bRefused) return;  // the first refusal stays shown
    m_entry = Text();
    m_bRefused = true;
    m_crText = kRefusedColour;
    SetText(CString(shown.c_str()));
  }
  void EndRefusal() {
    if (!m_bRefused) return;
    m_bRefused = false;
    m_crText = m_crKept;
  }
  bool m_bRefused = false;
  std::wstring m_entry;
  COLORREF m_crKept = 0xFAFAFA;
};
