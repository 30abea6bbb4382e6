/*
 * Holds stateless rules for program names, the directory grid, message texts and view changes, and
 * works out which core lines an edit replaces. Name parsing builds on two digit helpers: AllDigits
 * decides whether a text is a pure number and DigitsValue reads it with a cap, and PrgNameOf turns
 * the number back into a padded name. The splice function takes the change record of PrgLineStore
 * and fits it to the core's line counts.
 */
#include "PrgPageRules.h"

#include <algorithm>

int PrgNextViewOnPageKey(int view) {
  switch (view) {
    case -1: return PRG_VIEW_DIRECTORY;
    case PRG_VIEW_DIRECTORY: return PRG_VIEW_MDI;
    case PRG_VIEW_MDI: return PRG_VIEW_PROGRAM;
    case PRG_VIEW_PROGRAM:
    case PRG_VIEW_PROGRAM_FULL: return PRG_VIEW_FILES;
    case PRG_VIEW_FILES: return PRG_VIEW_DIRECTORY;
    case PRG_VIEW_AUTO: return PRG_VIEW_PROGRAM;
    default: return view;
  }
}

std::wstring PrgNameOf(int number) {
  std::wstring digits = std::to_wstring(number < 0 ? 0 : number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), L'0');
  return L"O" + digits;
}

namespace {

bool AllDigits(const std::wstring& s, std::size_t from) {
  if (from >= s.size()) return false;
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] < L'0' || s[i] > L'9') return false;
  return true;
}

// Decimal value of digits, saturating well above any program number.
int DigitsValue(const std::wstring& s, std::size_t from) {
  long long v = 0;
  for (std::size_t i = from; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    v = v * 10 + (s[i] - L'0');
    // The cap keeps v far from overflow on long digit runs, and 1000000 still fails the 9999 limit
    // in PrgNameCreatable.
    if (v > 1000000) return 1000000;
  }
  return static_cast<int>(v);
}

}  // namespace

void PrgParseLetterName(const std::wstring& text, bool coreAccepts, std::wstring& name, int& number) {
  if (!coreAccepts) {
    number = -1;
    return;
  }
  if (text.size() < 2) return;
  number = DigitsValue(text, 1);
  name = PrgNameOf(number);
}

void PrgParseDigitName(const std::wstring& text, std::wstring& name, int& number) {
  if (text.size() < 2 || !AllDigits(text, 0)) return;
  number = DigitsValue(text, 0);
  name = PrgNameOf(number);
}

int PrgPromptNumber(const std::wstring& text) {
  if (text.empty()) return 0;
  if (text.size() > 4 || !AllDigits(text, 0)) return -1;
  const int number = DigitsValue(text, 0);
  // "0000" passes the digit test but has the value 0, so it is refused here.
  return number >= 1 ? number : -1;
}

bool PrgNameShapeValid(const std::wstring& name) {
  if (name.empty()) return true;
  if (name == L"O") return false;
  return std::count(name.begin(), name.end(), L'O') <= 1;
}

bool PrgNameCreatable(const std::wstring& name, int number) {
  if (name.empty() || !PrgNameShapeValid(name) || name.size() > 5) return false;
  if (number < 1 || number > 9999) return false;
  if (name[0] != L'O' || !AllDigits(name, 1)) return false;
  // Only the value is compared, not the padding: "O12" with number 12 passes.
  return DigitsValue(name, 1) == number;
}

int PrgRemaining(int stored) { return stored >= kPrgCapacity ? 0 : kPrgCapacity - (stored < 0 ? 0 : stored); }

// Rounds up: 13 programs in 6 columns need 2 + 1 = 3 rows.
int PrgGridRows(int count) { return count <= 0 ? 0 : count / kPrgGridColumns + (count % kPrgGridColumns != 0); }

std::wstring PrgFormatWithName(const std::wstring& text, const std::wstring& name, std::size_t capacity) {
  std::wstring out;
  bool named = false;
  for (std::size_t i = 0; i < text.size() && out.size() < capacity; ++i) {
    if (text[i] == L'%' && i + 1 < text.size()) {
      if (text[i + 1] == L'%') {
        out += L'%';
        ++i;
        continue;
      }
      std::size_t len = text[i + 1] == L's' || text[i + 1] == L'S' ? 2
                        : text.compare(i + 1, 2, L"ls") == 0   ? 3
                                                               : 0;
      if (len && !named) {
        out += name;
        named = true;
        i += len - 1;
        continue;
      }
    }
    out += text[i];
  }
  // Only the inserted name can overshoot the capacity, since the loop checks the size before each
  // single character.
  if (out.size() > capacity) out.resize(capacity);
  return out;
}

PrgCoreSplice PrgSpliceForCore(const PrgLineStore::Change& change, std::size_t linesNow, bool lastEmptyBefore,
                               bool lastEmptyNow) {
  PrgCoreSplice s;
  const std::size_t before = change.before;
  s.coreBefore = before - (before > 0 && lastEmptyBefore ? 1 : 0);
  s.coreAfter = linesNow - (linesNow > 0 && lastEmptyNow ? 1 : 0);
  // Typing "C" and a line end into the empty last line of "A", "B", "" gives a change of first 2,
  // removed 1, added 2. The core had 2 lines and now has 3, so the ends become 2 and 3 and the
  // splice is first 2, removed 0, added 1.
  const std::size_t oldEnd = std::min(change.first + change.removed, s.coreBefore);
  const std::size_t newEnd = std::min(change.first + change.added, s.coreAfter);
  // Lines between this start and the change are the same on both sides: sending them again is
  // harmless, and it keeps the start inside both of the core's texts.
  s.first = std::min({change.first, s.coreBefore, s.coreAfter});
  s.removed = oldEnd > s.first ? oldEnd - s.first : 0;
  s.added = newEnd > s.first ? newEnd - s.first : 0;
  return s;
}
