// CVantorInputCtrl: the V70 panel's input line under the screen pages. Its entry is its window
// text, stored and drawn by the base, except while the entry refuses what is typed: then the line
// shows the entry in its own colour and the refused letter after it in the alarm colour (or a
// sign, all in the alarm colour), and the entry is kept apart. What the line shows in its own
// colour is what an IN or EOB takes. The typing rules are the model's (V70Input.h).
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
  void RefuseLetter(wchar_t c) {
    const std::wstring entry = Text();
    Refuse(entry + c, static_cast<int>(entry.size()));
  }
  // A refusal that tells the trainee what to do instead; the entry is kept as it was.
  void RefuseWithSign(const wchar_t* sign) { Refuse(sign, 0); }
  bool Refused() const { return m_bRefused; }
  // The colour of an entry that refused nothing.
  void SetTextColour(COLORREF colour) { m_crText = colour; }
  // Where the alarm colour starts on the line shown (-1: nothing refused).
  int RefusedFrom() const { return m_nTailFrom; }
  // The alarm red of the mode field.
  static constexpr COLORREF kRefusedColour = 0x0000FF;

 private:
  void Refuse(const std::wstring& shown, int refusedFrom) {
    if (m_bRefused) return;  // the first refusal stays shown
    m_entry = Text();
    m_bRefused = true;
    m_crTail = kRefusedColour;
    m_nTailFrom = refusedFrom;
    SetText(CString(shown.c_str()));
  }
  void EndRefusal() {
    if (!m_bRefused) return;
    m_bRefused = false;
    m_nTailFrom = -1;
  }
  bool m_bRefused = false;
  std::wstring m_entry;
};
