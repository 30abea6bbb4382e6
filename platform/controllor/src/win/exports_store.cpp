// Program store, editing buffers, analysis entry points, offsets and work coordinates.
#include <cmath>

#include "core.h"
#include "run.h"
#include "fileio.h"
#include "text.h"

using namespace con;

namespace {
// Callers go through this rather than c.store, so a changed root folder is noticed on the next
// access: the list is then reloaded before it is used. It reads and may rebuild shared state, so
// the caller holds the core's lock.
ProgramStore& Store() {
  Core& c = G();
  std::wstring root = StoreRoot();
  if (c.store.root() != root) {
    c.store.SetRoot(root);
    c.store.Reload();
  }
  return c.store;
}

bool NameNumber(const wchar_t* name, int& number) { return name && ParseProgramName(name, number); }

// Opens a stored program as the current one.
const ConProgramText* Open(int number) {
  // The text is loaded into a local first, so a program that cannot be read leaves the current
  // buffer, its number and the last opened program as they were.
  Core& c = G();
  ProgramStore& s = Store();
  std::wstring text;
  if (!s.Load(number, text)) return nullptr;
  c.currentNumber = number;
  c.current = SplitLines(text);
  s.SetLastOpened(number);
  return KeepText(c.current);
}

// Writes the editing buffer under any number, not just currentNumber; conSysWriteFile relies on
// this to save under another name.
bool SaveCurrent(int number) {
  Core& c = G();
  return Store().Save(number, JoinLines(c.current));
}

// Only a flag pointing to 1 selects the MDI buffer; null or another value means the current
// program. The reference is to shared state, so it is good only while the lock is held.
std::vector<std::wstring>& Buffer(const int* flag) {
  Core& c = G();
  return flag && *flag == 1 ? c.mdi : c.current;
}

const wchar_t* kNewProgramTemplate = L"%\r\n";
// 256 KiB (262144 bytes): above this size conSysWriteLinesForChar replaces the journal's edits by
// a save of the whole text.
constexpr size_t kJournalFoldBytes = 256u << 10;
}  // namespace

int CONCALL conSysReadPrgNameFile(void) {
  CON_LOG();
  CON_LOCK;
  ProgramStore& s = Store();
  // Store() reloads only when the root has changed; this reload also picks up changes made inside
  // the same folder.
  s.Reload();
  return s.Count();
}

bool CONCALL conSysWritePrgNameFile(void) { CON_LOG(); CON_LOCK; return Store().SaveList(); }
int CONCALL conSysGetCncSize(void) { CON_LOG(); CON_LOCK; return Store().Count(); }
int CONCALL conSysGetCncNum(const int* index) { CON_LOG(index); CON_LOCK; return index ? Store().NumberAt(*index) : -1; }
int CONCALL conSysFindCncIndex(const int* number) {
  CON_LOG(number);
  CON_LOCK;
  return number ? Store().IndexOf(*number) : -1;
}
bool CONCALL conSysFindCNC(int number) { CON_LOG(number); CON_LOCK; return Store().Exists(number); }

bool CONCALL conSysIsValidPrgName(const wchar_t* name) {
  CON_LOG(name);
  int n = 0;
  return NameNumber(name, n);
}

int CONCALL conSysGetCncCharLength(const int* number) {
  CON_LOG(number);
  CON_LOCK;
  return number ? Store().SizeOf(*number) : 0;
}

int CONCALL conSysGetLastOpenedCNC(void) {
  CON_LOG();
  CON_LOCK;
  int n = Store().lastOpened();
  return n > 0 ? n : 0;
}

// Next and previous step from the last opened program (the one the program page shows), not
// from whatever an import or a cleared buffer left as the editing buffer's number.
int CONCALL conSysGetNextPrgName(void) {
  CON_LOG();
  CON_LOCK;
  return Store().Next(Store().lastOpened());
}

int CONCALL conSysGetPrevPrgName(void) {
  CON_LOG();
  CON_LOCK;
  const int last = Store().lastOpened();
  // With no last opened program the step back starts at 10000, because nothing would lie below 0.
  return Store().Prev(last > 0 ? last : 10000);
}

const ConProgramText* CONCALL conSysOpenNCForFormattedStr(const wchar_t* name, int number, int flag) {
  CON_LOG(name, number, flag);
  CON_LOCK;
  int n = 0;
  // A positive number must agree with the one parsed from the name; zero or a negative number
  // skips that check.
  if (!NameNumber(name, n) || (number > 0 && number != n)) return nullptr;
  return Open(n);
}

const ConProgramText* CONCALL conSysOpenAndCreate(const wchar_t* name, int number, int flag) {
  CON_LOG(name, number, flag);
  CON_LOCK;
  int n = 0;
  if (!NameNumber(name, n) || (number > 0 && number != n)) return nullptr;
  // The template is saved only when the number is not stored yet, so an existing program is opened
  // with its own text.
  if (!Store().Exists(n) && !Store().Save(n, kNewProgramTemplate)) return nullptr;
  return Open(n);
}

const ConProgramText* CONCALL conSysCreatCode(const wchar_t* name, const int* flag) {
  CON_LOG(name, flag);
  CON_LOCK;
  int n = 0;
  // Unlike conSysOpenAndCreate, this refuses a number already in the store instead of opening it.
  if (!NameNumber(name, n) || Store().Exists(n) || G().prgLock) return nullptr;
  if (!Store().Save(n, kNewProgramTemplate)) return nullptr;
  return Open(n);
}

const wchar_t* CONCALL conSysCreatCodeForChar(const wchar_t* name) {
  CON_LOG(name);
  CON_LOCK;
  int n = 0;
  if (!NameNumber(name, n) || Store().Exists(n) || G().prgLock) return nullptr;
  // The first line is the name exactly as the caller spelled it, with the percent sign below it.
  std::wstring text = std::wstring(name) + L"\r\n%";
  if (!Store().Save(n, text)) return nullptr;
  // Called for its effect: the new program becomes the current and last opened one. The caller
  // gets the same text as one string instead of lines.
  Open(n);
  return KeepCharText(text);
}

bool CONCALL conSysWriteFileForChar(const wchar_t* name, const wchar_t* text, int flag) {
  CON_LOG(name, text, flag);
  CON_LOCK;
  Core& c = G();
  if (!name || !text) return false;
  // Tested before the program lock, so MDI text can be written while the stored programs are
  // locked.
  if (std::wstring(name) == L"O0000") {  // the MDI program lives in memory only
    c.mdi = SplitLines(text);
    return true;
  }
  int n = 0;
  if (!NameNumber(name, n) || c.prgLock) return false;
  if (!Store().Save(n, text)) return false;
  // If the program being written is also the open one, its buffer must follow, or the line counts
  // that conSysWriteLinesForChar compares would no longer match the stored text.
  if (n == c.currentNumber) c.current = SplitLines(text);
  return true;
}

// Stores one edit of the open program: the removed lines starting at first give way to the added
// ones. The checks all come before the store is touched, and the store is written before the
// buffer, so a refusal at any point leaves both in step.
bool CONCALL conSysWriteLinesForChar(const wchar_t* name, int first, int removed, int added, const wchar_t* lines,
                                     int linesBefore, int endsWithLineEnd) {
  CON_LOG(name, first, removed, added, lines, linesBefore, endsWithLineEnd);
  CON_LOCK;
  Core& c = G();
  int n = 0;
  if (!NameNumber(name, n) || c.prgLock || n != c.currentNumber) return false;
  const int count = static_cast<int>(c.current.size());
  // linesBefore is the caller's own line count; a difference means it edited another state of the
  // text. The range is tested as removed > count - first, which cannot overflow as first + removed
  // could. With 10 lines and first 8, removing 2 passes and removing 3 is refused.
  if (linesBefore != count || first < 0 || removed < 0 || added < 0 || first > count || removed > count - first)
    return false;
  std::vector<std::wstring> fresh;
  if (added > 0) {
    const std::wstring text = lines ? lines : L"";
    size_t start = 0;
    // Line feeds separate the lines and do not end them: "G0\nG1" gives two lines, while "G0\n"
    // gives "G0" and an empty one, and so is refused when added is 1. A null text with added 1
    // gives one empty line.
    for (;;) {
      size_t lf = text.find(L'\n', start);
      fresh.push_back(text.substr(start, lf == std::wstring::npos ? std::wstring::npos : lf - start));
      if (lf == std::wstring::npos) break;
      start = lf + 1;
    }
    if (static_cast<int>(fresh.size()) != added) return false;
  }
  // The stored text is the lines joined, plus the final line end: a line that holds a line end,
  // an empty last line without one, or a line end with no line would read back as other lines,
  // and every later edit, counted on these, would miss after a fold or a reopen.
  for (const std::wstring& l : fresh)
    if (l.find(L'\r') != std::wstring::npos) return false;
  const int after = count - removed + added;
  // Points to the line that will be last after the edit: the old last line if the cut stops short
  // of it, else the last added line, else the line just before the cut. With 5 lines, first 3,
  // removed 2 and nothing added, that is index 2. The index cannot be -1, since after > 0 rules
  // out cutting everything without adding.
  const std::wstring* last = nullptr;
  if (after > 0)
    last = first + removed < count ? &c.current.back() : added > 0 ? &fresh.back() : &c.current[first - 1];
  if (last ? last->empty() && !endsWithLineEnd : endsWithLineEnd != 0) return false;
  // Only the edit is stored (the program's journal); a failed store keeps the old lines.
  if (!Store().AppendSplice(n, first, removed, fresh, linesBefore, endsWithLineEnd != 0)) return false;
  c.lastSplice = GetTickCount64();
  auto at = c.current.begin() + first;
  // From here on, last may point to an erased or moved line and must not be read. erase returns
  // the valid position for the insert, as the old iterator does not survive it.
  at = c.current.erase(at, at + removed);
  c.current.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  // A long journal costs every later open its replay: then the whole text goes at once.
  if (Store().JournalBytes(n) > kJournalFoldBytes)
    Store().Save(n, JoinLines(c.current, L"\n") + (endsWithLineEnd && !c.current.empty() ? L"\n" : L""));
  // The answer does not depend on the fold's save: the edit itself was already stored by
  // AppendSplice.
  return true;
}

// With flag 1, target is a path outside the store and the open text is exported there, even under
// the program lock. Any other flag saves the buffer into the store, and target only supplies the
// program name.
bool CONCALL conSysWriteFile(const wchar_t* target, int flag) {
  CON_LOG(target, flag);
  CON_LOCK;
  Core& c = G();
  if (!target || !*target) return false;
  if (flag == 1) {  // export
    if (c.current.empty()) return false;  // nothing is open
    std::wstring t = target;
    return WriteFileAtomic(t, ToUtf8(JoinLines(c.current) + L"\r\n"));
  }
  std::wstring name = FileNameOf(target);
  size_t dot = name.find(L'.');
  // Cuts at the first dot, so "O0012.old.cnc" leaves "O0012".
  if (dot != std::wstring::npos) name = name.substr(0, dot);
  int n = 0;
  if (!ParseProgramName(name, n) || c.prgLock) return false;
  if (!SaveCurrent(n)) return false;
  // Set only after the save succeeded: the buffer now belongs to the program it was saved as, and
  // later line edits must name that number.
  c.currentNumber = n;
  return true;
}

bool CONCALL conSysDelCncNumInArray(const wchar_t* name) {
  CON_LOG(name);
  CON_LOCK;
  Core& c = G();
  if (!name || c.prgLock) return false;
  // This name is a command to delete every program; it is compared before parsing and is not
  // looked up as a number.
  if (std::wstring(name) == L"O-9999") {
    Store().RemoveAll();
    // A program that could not be deleted stays, and stays open when it was.
    if (!Store().Exists(c.currentNumber)) {
      c.current.clear();
      c.currentNumber = 0;
    }
    return Store().Count() == 0;
  }
  int n = 0;
  if (!NameNumber(name, n) || !Store().Remove(n)) return false;
  // The buffer of a deleted program is emptied with it, so the editor does not go on showing text
  // the store no longer has.
  if (c.currentNumber == n) {
    c.current.clear();
    c.currentNumber = 0;
  }
  return true;
}

// Imports a file into the editing buffer; nothing is written to the store here. Every check comes
// before the buffer is assigned, so a refused file leaves the open program untouched.
const ConProgramText* CONCALL conSysOpenFile(const wchar_t* folder, const wchar_t* file, const wchar_t* progName,
                                             const uint8_t* replace, const uint8_t* flag) {
  CON_LOG(folder, file, progName, replace, flag);
  CON_LOCK;
  Core& c = G();
  if (!folder || !file || !*file) return nullptr;
  std::wstring f = file;
  size_t dot = f.find_last_of(L'.');
  std::wstring ext = dot == std::wstring::npos ? L"" : f.substr(dot);
  if (!IEquals(ext, L".cnc") && !IEquals(ext, L".nc") && !IEquals(ext, L".txt")) return nullptr;
  // A file argument that already contains a slash or backslash is used as the path itself, and
  // folder is then ignored.
  std::wstring path = f.find_first_of(L"\\/") != std::wstring::npos ? f : PathJoin(folder, f);
  std::string bytes;
  // Reading is limited to 16 MiB.
  if (!ReadFileBytes(path, bytes, 16u << 20)) return nullptr;
  // A file that is no program text is refused whole: nothing of it reaches the editor or the store.
  if (CheckProgramBytes(bytes) != ProgramBytes::kText) return nullptr;
  c.current = SplitLines(DecodeText(bytes));
  int n = 0;
  if (progName && ParseProgramName(progName, n)) {
    c.currentNumber = n;
    // Taken in under that name, the text says so from its first line.
    NameProgramLine(c.current, n);
  }
  return KeepText(c.current);
}

const ConProgramText* CONCALL conSysGetCode(const int* flag) {
  CON_LOG(flag);
  CON_LOCK;
  return KeepText(Buffer(flag));
}

const ConProgramText* CONCALL conSysInsertEdit(const wchar_t* text, int* line, int* item, const int* flag) {
  CON_LOG(text, line, item, flag);
  CON_LOCK;
  // The program lock guards the current program only: with flag 1 the MDI buffer stays editable.
  // The edit changes the buffer in memory, and reaches the store only when a write call saves it.
  if (!text || !line || !item || (G().prgLock && !(flag && *flag == 1))) return nullptr;
  std::vector<std::wstring>& b = Buffer(flag);
  InsertWords(b, text, *line, *item);
  return KeepText(b);
}

const ConProgramText* CONCALL conSysReplaceEdit(const wchar_t* text, int* line, int* item, const int* flag) {
  CON_LOG(text, line, item, flag);
  CON_LOCK;
  if (!text || !line || !item || (G().prgLock && !(flag && *flag == 1))) return nullptr;
  std::vector<std::wstring>& b = Buffer(flag);
  ReplaceWord(b, text, *line, *item);
  return KeepText(b);
}

const ConProgramText* CONCALL conSysDelteEdit(int* line, int* item, const int* flag) {
  CON_LOG(line, item, flag);
  CON_LOCK;
  if (!line || !item || (G().prgLock && !(flag && *flag == 1))) return nullptr;
  std::vector<std::wstring>& b = Buffer(flag);
  DeleteWord(b, *line, *item);
  return KeepText(b);
}

int CONCALL conSysGetNNum(const int* line, const int* flag) {
  CON_LOG(line, flag);
  CON_LOCK;
  std::vector<std::wstring>& b = Buffer(flag);
  if (!line || *line < 0 || *line >= static_cast<int>(b.size())) return -1;
  return ExtractNNumber(b[*line]);
}

int CONCALL conSysExtractNNum(const wchar_t* line) {
  CON_LOG(line);
  return line ? ExtractNNumber(line) : -1;
}

// Splits a line into words and keeps them in the core for conBufferGetCol, which reads them by
// index from 0 to count - 1. The returned pointer refers to the first kept word, so it holds only
// until the next call replaces the list.
const wchar_t* CONCALL conBufferItemStr(const wchar_t* line, int* count) {
  CON_LOG(line);
  CON_LOCK;
  Core& c = G();
  c.splitWords = line ? SplitWords(line) : std::vector<std::wstring>();
  if (count) *count = static_cast<int>(c.splitWords.size());
  return c.splitWords.empty() ? L"" : c.splitWords[0].c_str();
}

const wchar_t* CONCALL conBufferGetCol(const int* index) {
  CON_LOG(index);
  CON_LOCK;
  Core& c = G();
  // An index out of range gives an empty string, not null, so a caller can use the result without
  // a test.
  if (!index || *index < 0 || *index >= static_cast<int>(c.splitWords.size())) return L"";
  return c.splitWords[*index].c_str();
}

void CONCALL conBufferReset(const int* flag) {
  CON_LOG(flag);
  CON_LOCK;
  G().mdi.clear();
}

void CONCALL conSysRefreshPrg(const int* flag) {
  CON_LOG(flag);
  CON_LOCK;
  Core& c = G();
  // The analysed text comes first, as it may differ from the buffer after later edits; the buffer
  // is sent only when nothing has been analysed.
  const std::vector<std::wstring>& text = c.analysed.empty() ? c.current : c.analysed;
  Post(WM_SYS_PROGRAM_TEXT, reinterpret_cast<WPARAM>(KeepText(text)), 0);
}

bool CONCALL conSysAnalysis(const int* kind, const wchar_t* name, const wchar_t* text) {
  CON_LOG(kind, name, text);
  CON_LOCK;
  Core& c = G();
  if (!text) return false;
  bool mdi = kind && *kind == 1;
  // Returns before the analysed name, the analysed lines and the MDI buffer change, so they keep
  // describing the program that is running. True here does not mean that the new text was
  // accepted.
  if (RunUnderWay()) return true;  // the program under way keeps running until reset
  c.analysedName = name && *name ? name : L"O0000";
  c.analysed = SplitLines(text);
  if (mdi) c.mdi = c.analysed;
  bool ok = RunAnalyse(mdi, c.analysedName, text);
  // A text without lines counts as a failure even if the analysis itself reports success.
  return ok && !c.analysed.empty();
}

void CONCALL conSetInstantTraceCncCode(int on) { CON_LOG(on); CON_LOCK; G().instantTrace = on != 0; }

bool CONCALL conSysInstantAnalysis(HWND dialog) {
  CON_LOG(dialog);
  // Called without taking the core's lock here, unlike the neighbouring functions, so RunInstant
  // must not be written as if its caller held it.
  return RunInstant(dialog);
}

int CONCALL conSysInstantTracedCncCode(const wchar_t* fullPath, const wchar_t* fileName) {
  CON_LOG(fullPath, fileName);
  CON_LOCK;
  if (!fullPath) return 0;
  return RunInstantLoad(fullPath, fileName ? fileName : L"") ? 1 : 0;
}

bool CONCALL conIsInstantMode(void) { CON_LOG(); CON_LOCK; return G().instantMode; }

const wchar_t* CONCALL conGetTimeReport(void) {
  CON_LOG();
  CON_LOCK;
  Core& c = G();
  // Kept in the core so that the returned pointer outlives this call; the next report overwrites
  // it.
  c.timeReport = RunTimeReport();
  return c.timeReport.c_str();
}

// Reports one text by rank: emergency stop, then the run's alarm, then over travel. The result is
// the full length even when the copy was cut: for "OVER TRAVEL" a capacity of 8 copies "OVER TR"
// and returns 11. A null buffer just asks for the length.
int CONCALL conGetAlarmInfo(wchar_t* buffer, int capacity) {
  CON_LOG(capacity);
  CON_LOCK;
  Core& c = G();
  std::wstring text = c.estop ? kEStopAlarmText : !c.alarmText.empty() ? c.alarmText : c.overTravel ? L"OVER TRAVEL" : L"";
  if (buffer && capacity > 0) {
    size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
  }
  return static_cast<int>(text.size());
}

// ---- Offsets and work coordinates ----------------------------------------------------------------

double CONCALL conSysGetOffsetValue(const int* number, const int* axis) {
  CON_LOG(number, axis);
  CON_LOCK;
  if (!number || !axis) return 0.0;
  return G().offsets.Offset(*number, *axis);
}

bool CONCALL conSysSetOffsetValue(const int* number, const int* axis, const double* value) {
  CON_LOG(number, axis, value);
  CON_LOCK;
  // True needs both steps: the table accepted the value and the offsets were saved.
  if (!number || !axis || !value || !G().offsets.SetOffset(*number, *axis, *value)) return false;
  return SaveOffsets();
}

double CONCALL conSysAddOffsetValue(const int* number, const int* axis, const double* delta) {
  CON_LOG(number, axis, delta);
  CON_LOCK;
  Core& c = G();
  if (!number || !axis || !delta) return 0.0;
  double v = c.offsets.Offset(*number, *axis) + *delta;
  if (c.offsets.SetOffset(*number, *axis, v)) SaveOffsets();
  // Reads the value back, so a refused change returns the old offset and not the sum.
  return c.offsets.Offset(*number, *axis);
}

double CONCALL conOffsetMeasure(int machineAxis, const int* tool, const int* offsetAxis, const double* measured,
                                double* result) {
  CON_LOG(machineAxis, tool, offsetAxis, measured);
  CON_LOCK;
  Core& c = G();
  if (!tool || !offsetAxis || !measured || machineAxis < 0 || machineAxis > 2) {
    if (result) *result = 0.0;
    return 0.0;
  }
  // The offset is the machine position less the measured size: at -120.5 with 30 measured it
  // becomes -150.5. machineAxis picks the position and offsetAxis the offset's field, so the two
  // are passed separately.
  double v = c.mac[machineAxis] - *measured;
  if (c.offsets.SetOffset(*tool, *offsetAxis, v)) SaveOffsets();
  double now = c.offsets.Offset(*tool, *offsetAxis);
  if (result) *result = now;
  return now;
}

double CONCALL conSysGetWorkcoord(const int* system, const uint8_t* axis) {
  CON_LOG(system, axis);
  CON_LOCK;
  if (!system || !axis) return 0.0;
  return G().offsets.Work(*system, *axis);
}

// Shared ending of a successful SetWork; callers that were refused return without it. The
// positions are posted again because the absolute ones depend on the work offsets, even though no
// axis has moved.
static double WorkChanged(int system, int axis, double* result) {
  Core& c = G();
  double v = c.offsets.Work(system, axis);
  if (result) *result = v;
  SaveOffsets();
  Post(WM_SYS_WORKCOORD_CHANGED, 0, 0);
  PostPositions();
  return v;
}

double CONCALL conInputWorkCoord(int system, int axis, double value, double* result, int absolute) {
  CON_LOG(system, axis, value, absolute);
  CON_LOCK;
  Core& c = G();
  // With absolute 0 the value is an increment: 10 stored and -2.5 entered give 7.5.
  double v = absolute ? value : c.offsets.Work(system, axis) + value;
  if (!c.offsets.SetWork(system, axis, v)) {
    if (result) *result = c.offsets.Work(system, axis);
    return c.offsets.Work(system, axis);
  }
  return WorkChanged(system, axis, result);
}

double CONCALL conWCSMeasure(int system, int axis, double value, double* result) {
  CON_LOG(system, axis, value);
  CON_LOCK;
  Core& c = G();
  // Checked here because axis indexes c.mac below; conInputWorkCoord has no such access and leaves
  // the range to SetWork.
  if (axis < 0 || axis > 2) {
    if (result) *result = 0.0;
    return 0.0;
  }
  // The current position shall read `value` in that system.
  double other = system == 0 ? c.offsets.Work(c.activeSystem, axis) : c.offsets.Work(0, axis);
  // System 0 is added to the other systems, so its share is taken off, or the active system's when
  // 0 itself is measured. Machine position 200, wanted reading 50 and 10 in system 0 give 140, and
  // 200 - 140 - 10 reads 50 again.
  double v = c.mac[axis] - value - other;
  if (!c.offsets.SetWork(system, axis, v)) {
    if (result) *result = c.offsets.Work(system, axis);
    return c.offsets.Work(system, axis);
  }
  return WorkChanged(system, axis, result);
}
