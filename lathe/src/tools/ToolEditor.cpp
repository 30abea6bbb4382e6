/*
 * Turns what the tool editor shows into a tool record and back, and answers what a tool type
 * allows, with no window calls and no state kept between calls. The type number drives most of it:
 * StatesOfType says which fields count, and both FirstBadEntry and ReadEditor go by that answer.
 * FirstBadEntry belongs before ReadEditor, because ReadEditor reports no error and puts a
 * substitute where a value cannot be used. The settings functions fetch their texts through the
 * caller's Reader, cap the counts they find and return plain values.
 */
#include "tools/ToolEditor.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "HostConfig.h"
#include "numtext.h"

namespace tooled {
namespace {

bool In(int type, std::initializer_list<int> set) {
  for (int t : set)
    if (t == type) return true;
  return false;
}

FieldStates Make(std::initializer_list<Field> enabled) {
  FieldStates s;
  for (Field f : enabled) s.enabled[f] = true;
  return s;
}

// The 32 characters hold the longest key used here, "Field" plus an int of up to 11 characters and
// the terminator; a longer format needs a larger buffer.
std::wstring Key(const wchar_t* fmt, int n) {
  wchar_t buf[32];
  std::swprintf(buf, 32, fmt, n);
  return buf;
}

double Num(const std::wstring& text) { return hostcfg::ToDouble(text); }

// An angle from an angle table or a stored record: a turn either way at most; anything else
// (1e10, an infinity) is no angle and counts as none.
double SaneAngle(double a) { return std::isfinite(a) && std::fabs(a) <= 360 ? a : 0; }

// The editor's number fields and the record's values they show, both ways.
struct NumberField {
  std::wstring EditorTexts::*text;
  double ToolRecord::*value;
};
// ReadEditor and ShowRecord both loop over this table, so a row added here is read and shown
// alike. Angle, material, type, direction and tool number are missing because they need their own
// conversion.
const NumberField kNumberFields[] = {
    {&EditorTexts::length, &ToolRecord::length},           {&EditorTexts::width, &ToolRecord::width},
    {&EditorTexts::diameter, &ToolRecord::diameter},       {&EditorTexts::insertLength, &ToolRecord::insertLength},
    {&EditorTexts::insertWidth, &ToolRecord::insertWidth}, {&EditorTexts::thickness, &ToolRecord::insertThickness},
    {&EditorTexts::noseRadius, &ToolRecord::noseRadius},   {&EditorTexts::feed, &ToolRecord::feed},
    {&EditorTexts::rpm, &ToolRecord::rpm}};

}  // namespace

// A type listed nowhere below, such as 24, falls through to the last line and gets the seven
// fields named there. Moving a type to another line also changes which texts FirstBadEntry judges
// and whether ReadEditor keeps the angle.
FieldStates StatesOfType(int type) {
  if (In(type, {0, 1, 8, 11, 19, 21})) return Make({kLength, kWidth, kInsertWidth, kThickness, kAngleList});
  if (In(type, {3, 6, 7, 20})) return Make({kLength, kWidth, kInsertWidth, kThickness});
  if (In(type, {2, 5, 9})) return Make({kLength, kWidth, kInsertLength, kInsertWidth, kThickness});
  if (type == 12) return Make({kLength, kWidth, kInsertLength, kInsertWidth, kThickness, kAngleList});
  if (type == 4) return Make({kLength, kDiameter, kAngleList});
  if (type == 13) return Make({kLength, kDiameter, kInsertWidth, kAngleList});
  if (In(type, {10, 14, 16, 22})) return Make({kLength, kDiameter});
  if (type == 15) {
    FieldStates s = Make({kLength, kDiameter});
    s.cutDirection = true;
    return s;
  }
  if (In(type, {17, 23})) {
    FieldStates s = Make({kLength, kDiameter});
    s.noseRadius = true;
    return s;
  }
  if (type == 18) return FieldStates();
  return Make({kLength, kWidth, kDiameter, kInsertLength, kInsertWidth, kThickness, kAngleList});
}

Labels LabelsOfType(int type) {
  if (type == 7 || type == 20) return {L"TOOLDLG_DIA", L""};
  if (type == 13) return {L"TOOLDLG_CHAMFERLEN", L"TOOLDLG_CHAMFERANG"};
  return {L"TOOLDLG_INSTWID", L"TOOLDLG_INSTANGLE"};
}

PictureGroup GroupOfType(int type) {
  switch (type) {
    case 0: case 8: case 19: case 21: return PictureGroup::kPlain;
    case 1: return PictureGroup::kInner;
    case 4: return PictureGroup::kDrill;
    case 11: return PictureGroup::kNeutral;
    default: return PictureGroup::kNone;
  }
}

// Gives one type to stand for the whole group: types 8, 19 and 21 share kPlain and so lead back to
// type 0. Keep it in step with GroupOfType; -1 means there is no group.
int GroupSourceType(PictureGroup g) {
  switch (g) {
    case PictureGroup::kPlain: return 0;
    case PictureGroup::kInner: return 1;
    case PictureGroup::kDrill: return 4;
    case PictureGroup::kNeutral: return 11;
    default: return -1;
  }
}

// The result starts with a backslash, so it has to be appended to a folder. Entry "80" of kInner
// gives \media\tools\80i.bmp, and a large kDrill "118" gives \media\tools\insert_big\drill118.bmp;
// kNone gives an empty text.
std::wstring PictureFile(PictureGroup g, const std::wstring& entry, bool large) {
  std::wstring dir = large ? L"\\media\\tools\\insert_big\\" : L"\\media\\tools\\";
  switch (g) {
    case PictureGroup::kPlain: return dir + entry + L".bmp";
    case PictureGroup::kInner: return dir + entry + L"i.bmp";
    case PictureGroup::kNeutral: return dir + entry + L"n.bmp";
    case PictureGroup::kDrill: return dir + L"drill" + entry + L".bmp";
    default: return std::wstring();
  }
}

std::wstring FormatValue(double v) {
  // Wide enough for the largest double in full (309 digits, sign, point, three decimals): a
  // narrower buffer cut a long number short and showed another one.
  char buf[400];
  // Our own formatting: printf's "%f" follows no locale in this runtime's "C" default, but the
  // host may set one; building the digits here keeps "." whatever it is.
  std::snprintf(buf, sizeof buf, "%0.3f", v);
  // Under a locale with a decimal comma 2.5 arrives as "2,500" and leaves as "2.500". The format
  // writes no thousands separators, so a comma can only be the decimal sign.
  for (char* p = buf; *p; ++p)
    if (*p == ',') *p = '.';
  return std::wstring(buf, buf + std::strlen(buf));
}

// Drops the fraction, so 117.9 shows as 117. SaneAngle has to come first, since casting 1e10 or an
// infinity to int is undefined.
std::wstring AngleEntryText(double angle) { return std::to_wstring(static_cast<int>(SaneAngle(angle))); }

// Takes every number field first, enabled or not, and then lets the type's rules overwrite some of
// them; the steps below rely on that order.
ToolRecord ReadEditor(const EditorTexts& e) {
  ToolRecord r{};
  for (const NumberField& f : kNumberFields) r.*f.value = Num(e.*f.text);
  // 255 stands for no material: a selection of -1 must not wrap into a valid index by the cast.
  r.material = e.material < 0 || e.material > 254 ? 255 : static_cast<uint8_t>(e.material);
  r.type = static_cast<uint8_t>(e.type);
  const int t = e.type;
  // Types without an insert length field of their own take the insert width for it, so text left
  // in the disabled field does not reach the record.
  if (!In(t, {2, 5, 9, 12})) r.insertLength = r.insertWidth;
  if (In(t, {3, 6})) {
    r.insertAngle = 0;
  } else if (In(t, {10, 14, 15, 16, 18, 22})) {
    r.insertAngle = 0;
    r.cutDirection = e.secondDirection ? 1 : 0;
  } else if (StatesOfType(t).enabled[kAngleList]) {
    // No selected entry (an empty angle section): no angle rather than a neighbour's text.
    r.insertAngle = SaneAngle(Num(e.angle));
  } else {
    // A disabled angle list still shows the last type's entries; they are not this tool's.
    r.insertAngle = 0;
  }
  if (In(t, {1, 4, 5, 6, 10}) || (t >= 13 && t <= 23)) {
    r.placeRatio = 1.35;
    r.horizontal = 1;
  } else {
    r.placeRatio = 0.55;
    r.horizontal = 0;
  }
  if (t == 7 || t == 20) r.insertAngle = 0;
  if (t == 15) {
    // Works out to a fifth of the diameter: 20 gives 10 - 6 = 4. It replaces all three insert
    // sizes, so it must stay after the loop and the insert length rule above.
    double fifth = 0.5 * r.diameter - 0.6 * (0.5 * r.diameter);
    r.insertLength = r.insertWidth = r.insertThickness = fifth;
  }
  // The low byte of the number typed, as before; a number beyond any integer (1e19) is none.
  const double number = Num(e.toolNumber);
  // 300 becomes 44 and -1 becomes 255. The range test guards the cast to int64_t, which is
  // undefined for a value that does not fit.
  r.toolNumber = std::fabs(number) < 1e18 ? static_cast<int32_t>(static_cast<int64_t>(number) & 0xFF) : 0;
  return r;
}

// Returns the first bad entry in the order of the table, so that order decides which one the user
// hears about. Fields the type disables are skipped, as they may still hold another type's text.
// The table refers to the strings in e and does not copy them.
Entry FirstBadEntry(const EditorTexts& e) {
  const FieldStates s = StatesOfType(e.type);
  const struct {
    Entry entry;
    bool judged;
    const std::wstring& text;
  } entries[] = {{Entry::kLength, s.enabled[kLength], e.length},
                 {Entry::kWidth, s.enabled[kWidth], e.width},
                 {Entry::kDiameter, s.enabled[kDiameter], e.diameter},
                 {Entry::kInsertLength, s.enabled[kInsertLength], e.insertLength},
                 {Entry::kInsertWidth, s.enabled[kInsertWidth], e.insertWidth},
                 {Entry::kThickness, s.enabled[kThickness], e.thickness},
                 {Entry::kNoseRadius, s.noseRadius, e.noseRadius},
                 {Entry::kFeed, true, e.feed},
                 {Entry::kRpm, true, e.rpm},
                 {Entry::kToolNumber, true, e.toolNumber}};
  for (const auto& x : entries) {
    if (!x.judged) continue;
    double v = 0;
    if (!numtext::Parse(x.text, v)) return x.entry;
    // A negative tool number passes because ReadEditor reduces it to its low byte; the bound 1e18
    // matches the one there.
    if (x.entry == Entry::kToolNumber ? std::fabs(v) >= 1e18 : v < 0) return x.entry;
  }
  return Entry::kNone;
}

// Numbers below 1 count as unnumbered and may repeat. Self is an index, not a number: with {3, 5,
// 3}, number 3 clashes for index 0 because of index 2. An index of -1 excludes no tool.
bool NumberTakenByAnother(int number, int self, const std::vector<int>& numbers) {
  if (number < 1) return false;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (static_cast<int>(i) != self && numbers[i] == number) return true;
  return false;
}

// Reading these texts back does not restore the record exactly: lengths are rounded to three
// decimals and the angle loses its fraction.
EditorTexts ShowRecord(const ToolRecord& r) {
  EditorTexts e;
  for (const NumberField& f : kNumberFields) e.*f.text = FormatValue(r.*f.value);
  e.toolNumber = std::to_wstring(r.toolNumber);
  e.angle = AngleEntryText(r.insertAngle);
  e.material = r.material;
  e.type = r.type;
  e.secondDirection = r.cutDirection == 1;
  return e;
}

// Reads section "Tool4" for type 4. The record's type comes from the T_TYPE key there, not from
// the argument.
ToolRecord ReadToolDefaults(int type, const Reader& read) {
  std::wstring s = Key(L"Tool%d", type);
  auto I = [&](const wchar_t* k) { return hostcfg::ToInt(read(s.c_str(), k)); };
  auto D = [&](const wchar_t* k) { return Num(read(s.c_str(), k)); };
  ToolRecord r{};
  r.toolNumber = I(L"T_TN");
  r.diameter = I(L"T_D");
  r.length = I(L"T_L");
  r.width = I(L"T_W");
  r.insertWidth = I(L"T_INSERT_WIDTH");
  r.insertLength = I(L"T_INSERT_LENGTH");
  r.insertThickness = I(L"T_INSERT_THICKNESS");
  r.insertAngle = I(L"T_INSERT_R");
  r.type = static_cast<uint8_t>(I(L"T_TYPE"));
  r.insertType = static_cast<uint8_t>(I(L"T_INSERTTYPE"));
  r.station = static_cast<uint8_t>(I(L"T_SN"));
  r.horizontal = I(L"T_Horizontal") != 0 ? 1 : 0;
  r.placeRatio = I(L"T_PlaceRatio");
  r.material = static_cast<uint8_t>(I(L"T_Material"));
  r.noseRadius = D(L"T_NoseR");
  r.feed = D(L"T_Feed");
  r.rpm = D(L"T_RPM");
  r.cutDirection = I(L"T_CutDir") == 1 ? 1 : 0;
  return r;
}

// The language picks the captions and material names; the column numbers and icons come from
// sections both languages share. A count of zero or less leaves its list empty.
ToolList ReadToolList(const Reader& read, bool firstLanguage) {
  ToolList t;
  const wchar_t* list = firstLanguage ? L"TOOLLIST0" : L"TOOLLIST1";
  const wchar_t* mats = firstLanguage ? L"INSERTMATERIAL0" : L"INSERTMATERIAL1";
  // Counts beyond what a list could show are a broken file, not a request for memory.
  int n = std::min(hostcfg::ToInt(read(list, L"Count")), 64);
  for (int i = 1; i <= n; ++i) {
    std::wstring k = Key(L"Field%d", i);
    // Column keys count from 1, while the material and icon keys below count from 0.
    t.columns.push_back({read(list, k.c_str()), Num(read(L"TOOLLISTCOL", k.c_str()))});
  }
  int m = std::min(hostcfg::ToInt(read(mats, L"Count")), 256);
  for (int i = 0; i < m; ++i) t.materials.push_back(read(mats, Key(L"IM%d", i).c_str()));
  int c = std::min(hostcfg::ToInt(read(L"TOOLLISTICON", L"Count")), 256);
  for (int i = 0; i < c; ++i) t.icons.push_back(read(L"TOOLLISTICON", Key(L"Icon%d", i).c_str()));
  return t;
}

// Takes two steps: key TT4 of ANGLETABLE names the section for type 4, and that section holds the
// entries. Without a name the result stays empty and nothing more is read.
AngleSection ReadAngleSection(int type, const Reader& read) {
  AngleSection a;
  a.name = read(L"ANGLETABLE", Key(L"TT%d", type).c_str());
  if (a.name.empty()) return a;
  a.images = hostcfg::ToInt(read(a.name.c_str(), L"IMAGE")) != 0;
  int n = std::min(hostcfg::ToInt(read(a.name.c_str(), L"Count")), 256);
  for (int i = 0; i < n; ++i) a.entries.push_back(read(a.name.c_str(), Key(L"A%d", i).c_str()));
  return a;
}

std::vector<std::wstring> ToolRowTexts(const ToolRecord& r, const std::wstring& typeText,
                                       const std::vector<std::wstring>& materials, size_t columns) {
  std::vector<std::wstring> row = {L"", std::to_wstring(r.toolNumber), typeText, FormatValue(r.length),
                                   FormatValue(r.width), FormatValue(r.diameter)};
  // Appends six cells at once and cuts the surplus below: 8 columns build 12 cells and keep 8.
  // Beyond 12 columns the row stays at 12. A material index past the list gives an empty cell.
  if (columns > 5) {
    row.push_back(FormatValue(r.insertLength));
    row.push_back(FormatValue(r.insertWidth));
    row.push_back(FormatValue(r.insertThickness));
    row.push_back(FormatValue(r.insertAngle));
    row.push_back(FormatValue(r.noseRadius));
    row.push_back(r.material < materials.size() ? materials[r.material] : std::wstring());
  }
  if (row.size() > columns) row.resize(columns);
  return row;
}

// With captions "S" and "T", station 3 holding tool 12 reads "S:3<-T:12"; a tool number below 1
// leaves just "S:3".
std::wstring MountItemText(const std::wstring& stationCaption, int station1Based, const std::wstring& toolNoCaption,
                           int toolNumber) {
  std::wstring s = stationCaption + L":" + std::to_wstring(station1Based);
  if (toolNumber >= 1) s += L"<-" + toolNoCaption + L":" + std::to_wstring(toolNumber);
  return s;
}

int FreeToolNumber(int wanted, const std::vector<int>& taken) {
  std::vector<bool> used(256, false);
  for (int t : taken)
    if (t >= 1 && t <= 255) used[static_cast<size_t>(t)] = true;
  int n = wanted >= 1 && wanted <= 255 ? wanted : 1;
  // Tries each number from 1 to 255 once, starting at n and wrapping from 255 to 1: wanted 254
  // with 254 and 255 taken gives 1. The 0 returned below means that none is free.
  for (int k = 0; k < 255; ++k, n = n % 255 + 1)
    if (!used[static_cast<size_t>(n)]) return n;
  return 0;
}

}  // namespace tooled
