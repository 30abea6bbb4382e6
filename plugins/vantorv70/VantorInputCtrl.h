// CVantorInputCtrl: the V70 panel's input line under the screen pages. Its whole state is its
// window text, stored and drawn by the base; the typing rules are the model's (V70Input.h).
#pragma once

#include <string>

#include "V70Input.h"
#include "VantorBaseStatic.h"

class CVantorInputCtrl : public CVantorBaseStatic {
 public:
  std::wstring Text() const { return std::wstring(m_strText.GetString()); }
  void SetTextValue(const std::wstring& text) { SetText(CString(text.c_str())); }
  void AppendChar(wchar_t c) { SetTextValue(v70input::AppendChar(Text(), c)); }
  void AppendRaw(wchar_t c) { SetTextValue(v70input::AppendRaw(Text(), c)); }
  void AppendOffsetDigit(wchar_t c) {
    std::wstring out;
    if (v70input::AppendOffsetDigit(Text(), c, &out)) SetTextValue(out);
  }
  void SetIndexPrefix(const std::wstring& number) { SetTextValue(v70input::IndexPrefix(number)); }
  bool IsDigitMode() const { return v70input::IsDigitMode(Text()); }
  void GetDouble(double* out) const { *out = v70input::GetDouble(Text()); }
  // The address prompt: a letter is expected.
  void Reset() { SetTextValue(v70input::kAddressPrompt); }
};
