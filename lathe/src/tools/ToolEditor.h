// The tool editor's rules, without windows: which fields a tool type uses and how they are
// labelled, which insert pictures it shows, the tool list files (ToolList.ini and
// ToolDefaultValue.ini) and the conversion between the editor's texts and a ToolRecord.
// Plain C++ so the rules are tested natively as tables; CDlgToolMagazine only moves texts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <controllor_records.h>

namespace tooled {

// Reads one value's text of an ini file; empty when the key or the file is missing.
using Reader = std::function<std::wstring(const wchar_t* section, const wchar_t* key)>;

enum Field { kLength, kWidth, kDiameter, kInsertLength, kInsertWidth, kThickness, kAngleList, kFieldCount };

struct FieldStates {
  bool enabled[kFieldCount] = {};
  bool noseRadius = false;    // the nose-radius field and its label, shown and enabled
  bool cutDirection = false;  // the two cutting-direction buttons
};
FieldStates StatesOfType(int type);

// Language keys of the insert-width label (1189) and the angle label (1191); an empty angle key
// leaves that label as it was.
struct Labels {
  const wchar_t* insertWidth;
  const wchar_t* angle;
};
Labels LabelsOfType(int type);

enum class PictureGroup { kNone, kPlain, kInner, kDrill, kNeutral };
PictureGroup GroupOfType(int type);
// The type whose angle section supplies a group's pictures.
int GroupSourceType(PictureGroup g);
// File of an entry's picture relative to the program folder: "\media\tools\" (or
// "\media\tools\insert_big\" when large) + the group's pattern around the entry name.
std::wstring PictureFile(PictureGroup g, const std::wstring& entry, bool large);

// Texts of the editor's fields, as the dialog reads and writes them.
struct EditorTexts {
  std::wstring length, width, diameter, insertLength, insertWidth, thickness;
  std::wstring noseRadius, feed, rpm, toolNumber;
  std::wstring angle;       // text of the selected angle entry; empty when none is selected
  int material = -1;        // selected material entry; -1 none
  int type = 0;             // item data of the selected type entry
  bool secondDirection = false;  // button 1216 checked (else 1215)
};

// The editor's entries a user types, for saying which one is wrong.
enum class Entry { kNone, kLength, kWidth, kDiameter, kInsertLength, kInsertWidth, kThickness, kNoseRadius, kFeed, kRpm, kToolNumber };
// The first entry the user can edit for the editor's type whose text no tool can take: not
// wholly a number (spaces around it allowed), beyond the number range, or below 0 for a size or
// a cutting datum; the tool number only has to be a number an integer can hold (its low byte is
// kept). kNone when the tool can take every entry. Disabled entries are not the user's and are
// not judged.
Entry FirstBadEntry(const EditorTexts& e);
// Whether a tool other than the one at `self` has the number `number` (0 is no number).
bool NumberTakenByAnother(int number, int self, const std::vector<int>& numbers);

// The record the editor describes (the caller's record is overwritten whole).
ToolRecord ReadEditor(const EditorTexts& e);
// The texts that show a record; `type` and `angle` are what the dialog selects.
EditorTexts ShowRecord(const ToolRecord& r);

// "%0.3lf" in the "C" form, whatever the user's locale.
std::wstring FormatValue(double v);
// The angle list entry a stored angle selects: the angle truncated to an integer.
std::wstring AngleEntryText(double angle);

// ToolDefaultValue.ini, section "Tool<type>".
ToolRecord ReadToolDefaults(int type, const Reader& read);

// ToolList.ini.
struct Column {
  std::wstring title;
  double fraction = 0;  // of the tool list's client width
};
struct AngleSection {
  std::wstring name;
  bool images = false;
  std::vector<std::wstring> entries;
};
struct ToolList {
  std::vector<Column> columns;
  std::vector<std::wstring> materials;
  std::vector<std::wstring> icons;  // file base names, index = tool type
};
// The language's sections: "...0" for the first language (empty code), "...1" for any other.
ToolList ReadToolList(const Reader& read, bool firstLanguage);
AngleSection ReadAngleSection(int type, const Reader& read);

// Row texts of the tool list for a record (column 0 carries only the type icon).
std::vector<std::wstring> ToolRowTexts(const ToolRecord& r, const std::wstring& typeText,
                                       const std::vector<std::wstring>& materials, size_t columns);

// Mount menu item of a station: "刀位:3" or "刀位:3<-刀号:12" (captions from the language table).
std::wstring MountItemText(const std::wstring& stationCaption, int station1Based,
                           const std::wstring& toolNoCaption, int toolNumber);

// The number a new tool gets: `wanted` when no tool has it, else the next number after it that no
// tool has, counting on from 1 after 255 (a tool number is one byte; 0 marks an empty station).
// 0 when every number from 1 to 255 is taken.
int FreeToolNumber(int wanted, const std::vector<int>& taken);

}  // namespace tooled
