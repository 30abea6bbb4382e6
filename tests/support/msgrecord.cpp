/*
 * Records the window messages of the calling thread for tests and compares them with an expected
 * table. While at least one recorder is alive on a thread, two thread-local hooks catch its sent
 * and posted messages and offer each one to that thread's recorders. A recorder filters by window
 * and message, then by its virtual Accept, stores the message and finally calls Recorded, so a
 * derived class can read what the message carries before the window handles it. Compare walks the
 * table and the record side by side and, when they part, prints both using the name table. Create
 * and destroy a recorder on the same thread, because the list and hooks belong to that thread.
 */
#include "msgrecord.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {

// The recorders alive on this thread and the two hooks they share: one sees sent messages
// before the window procedure, the other posted ones as they leave the queue.
struct ThreadHooks {
  std::vector<MessageRecorder*> recorders;
  HHOOK sent = nullptr;
  HHOOK posted = nullptr;
};
thread_local ThreadHooks t_hooks;

void OfferAll(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned how) {
  // A recorder may be destroyed by what it records: work on a copy of the list.
  const std::vector<MessageRecorder*> recorders = t_hooks.recorders;
  for (MessageRecorder* r : recorders) r->Offer(hwnd, message, wParam, lParam, how);
}

LRESULT CALLBACK SentHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    OfferAll(cwp->hwnd, cwp->message, cwp->wParam, cwp->lParam, kSent);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PostedHook(int code, WPARAM wParam, LPARAM lParam) {
  // A look at the queue without removal also reaches this hook, so only PM_REMOVE counts;
  // otherwise a message peeked first and taken later would be recorded twice.
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    OfferAll(msg->hwnd, msg->message, msg->wParam, msg->lParam, kPosted);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

struct Name {
  UINT message;
  const char* name;
};

const Name kNames[] = {
    {WM_CREATE, "WM_CREATE"},         {WM_DESTROY, "WM_DESTROY"},       {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},             {WM_ACTIVATE, "WM_ACTIVATE"},     {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},   {WM_ENABLE, "WM_ENABLE"},         {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},       {WM_PAINT, "WM_PAINT"},           {WM_CLOSE, "WM_CLOSE"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_DRAWITEM, "WM_DRAWITEM"},     {WM_MEASUREITEM, "WM_MEASUREITEM"}, {WM_SETFONT, "WM_SETFONT"},
    {WM_GETFONT, "WM_GETFONT"},       {WM_NOTIFY, "WM_NOTIFY"},         {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},           {WM_CHAR, "WM_CHAR"},             {WM_INITDIALOG, "WM_INITDIALOG"},
    {WM_COMMAND, "WM_COMMAND"},       {WM_TIMER, "WM_TIMER"},           {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"},       {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"}, {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},   {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"}, {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"}, {WM_GETDLGCODE, "WM_GETDLGCODE"}, {BM_SETSTATE, "BM_SETSTATE"},
    {WM_USER, "WM_USER"},
};

std::string Hex(unsigned long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llx", v);
  return buf;
}

// Formats one entry for Compare's listing. An expected entry shows a parameter only when its flag
// asks for the comparison, while a recorded one shows both, so the actual values can be copied
// into a table.
std::string Describe(const std::string& name, unsigned flags, WPARAM wParam, LPARAM lParam, bool expected) {
  std::string s = name;
  if (flags & kParent) s += " to parent";
  if (flags & kSent) s += " sent";
  if (flags & kPosted) s += " posted";
  if (!expected || (flags & kWParam)) s += " w=" + Hex(static_cast<unsigned long long>(wParam));
  if (!expected || (flags & kLParam)) s += " l=" + Hex(static_cast<unsigned long long>(lParam));
  if (flags & kOptional) s += " (optional)";
  return s;
}

}  // namespace

// Tries the table first, then the registered range, then an offset from WM_USER, and last plain
// hexadecimal: 0x405 gives "WM_USER+5" and 0x8001 gives "0x8001".
std::string MessageName(UINT message) {
  for (const Name& n : kNames)
    if (n.message == message) return n.name;
  if (message >= 0xC000 && message <= 0xFFFF) {
    // Registered messages share the atom table with clipboard formats.
    wchar_t wide[128] = L"";
    const int len = ::GetClipboardFormatNameW(message, wide, 128);
    if (len > 0) return std::string(wide, wide + len);
  }
  if (message > WM_USER && message < 0x8000) return "WM_USER+" + std::to_string(message - WM_USER);
  return "0x" + Hex(message);
}

MessageRecorder::MessageRecorder(std::initializer_list<HWND> windows, std::initializer_list<UINT> only)
    : windows_(windows), only_(only) {
  ThreadHooks& h = t_hooks;
  // Only the first recorder of a thread installs the hooks; a second pair would offer every
  // message twice.
  if (h.recorders.empty()) {
    h.sent = ::SetWindowsHookExW(WH_CALLWNDPROC, SentHook, nullptr, ::GetCurrentThreadId());
    h.posted = ::SetWindowsHookExW(WH_GETMESSAGE, PostedHook, nullptr, ::GetCurrentThreadId());
  }
  h.recorders.push_back(this);
}

MessageRecorder::~MessageRecorder() {
  ThreadHooks& h = t_hooks;
  h.recorders.erase(std::remove(h.recorders.begin(), h.recorders.end(), this), h.recorders.end());
  // The last recorder to go removes the hooks, and clearing the handles lets a later recorder
  // install them afresh.
  if (h.recorders.empty()) {
    if (h.sent) ::UnhookWindowsHookEx(h.sent);
    if (h.posted) ::UnhookWindowsHookEx(h.posted);
    h.sent = h.posted = nullptr;
  }
}

// Fills the null placeholder in front rather than appending, because Compare relies on position:
// {null, parent} becomes {window, parent}, and kParent still means the second entry.
void MessageRecorder::Watch(HWND window) {
  // A recorder made before its window (a member of the window's own class) gets it here.
  if (!windows_.empty() && windows_.front() == nullptr) {
    windows_.front() = window;
  } else {
    windows_.push_back(window);
  }
}

void MessageRecorder::Clear() {
  messages_.clear();
  Cleared();
}

// A thread message has a null window and is refused first, since windows_ may itself hold a null
// placeholder that it would match. An empty only_ lets every message through.
bool MessageRecorder::Wanted(HWND hwnd, UINT message) const {
  if (hwnd == nullptr || std::find(windows_.begin(), windows_.end(), hwnd) == windows_.end()) return false;
  return only_.empty() || std::find(only_.begin(), only_.end(), message) != only_.end();
}

void MessageRecorder::Offer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned how) {
  if (!Wanted(hwnd, message)) return;
  const RecordedMessage m = {hwnd, message, wParam, lParam, how};
  if (!Accept(m)) return;
  messages_.push_back(m);
  Recorded(messages_.back());
}

size_t MessageRecorder::Count(UINT message) const {
  return static_cast<size_t>(std::count_if(messages_.begin(), messages_.end(),
                                           [message](const RecordedMessage& m) { return m.message == message; }));
}

// The pointer leads into messages_, so it holds only until the next message is recorded or Clear
// is called.
const RecordedMessage* MessageRecorder::Last(UINT message) const {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
    if (it->message == message) return &*it;
  return nullptr;
}

std::string MessageRecorder::Compare(const ExpectedMessage* expected, size_t count) const {
  // Gives null when the recorder has no window at that position. Recorded messages never have a
  // null window, so a kParent entry cannot match on a recorder with one window.
  auto target = [this](unsigned flags) -> HWND {
    const size_t i = (flags & kParent) ? 1 : 0;
    return i < windows_.size() ? windows_[i] : nullptr;
  };
  auto matches = [&](const ExpectedMessage& e, const RecordedMessage& m) {
    if (e.message != m.message || target(e.flags) != m.hwnd) return false;
    // An entry naming neither kSent nor kPosted accepts both ways of arrival, and so does one
    // naming both.
    if ((e.flags & (kSent | kPosted)) && !(e.flags & m.flags)) return false;
    if ((e.flags & kWParam) && e.wParam != m.wParam) return false;
    if ((e.flags & kLParam) && e.lParam != m.lParam) return false;
    return true;
  };
  size_t i = 0, j = 0;
  // Matching is greedy and never goes back: an optional entry that fits takes the message, and one
  // that does not is skipped. With an optional A followed by a required A, a single recorded A
  // goes to the optional entry and the required one stays unmatched.
  while (i < count && j < messages_.size()) {
    if (matches(expected[i], messages_[j])) {
      ++i;
      ++j;
    } else if (expected[i].flags & kOptional) {
      ++i;
    } else {
      break;
    }
  }
  while (i < count && (expected[i].flags & kOptional)) ++i;
  if (i == count && j == messages_.size()) return std::string();

  // Both sequences, the first unmatched entries marked.
  std::string out = "message sequences differ (expected | recorded):\n";
  const size_t rows = std::max(count, messages_.size());
  for (size_t k = 0; k < rows; ++k) {
    std::string left, right;
    if (k < count) {
      const ExpectedMessage& e = expected[k];
      left = Describe(MessageName(e.message), e.flags, e.wParam, e.lParam, true);
    }
    if (k < messages_.size()) {
      const RecordedMessage& m = messages_[k];
      // Marks a message of the second window "to parent" as the expected side does; windows added
      // after the second carry no mark.
      const unsigned where = (m.hwnd == target(0)) ? 0u : (m.hwnd == target(kParent) ? kParent : 0u);
      right = Describe(MessageName(m.message), m.flags | where, m.wParam, m.lParam, false);
    }
    if (left.size() < 44) left.resize(44, ' ');
    out += "  " + left + " | " + right;
    // The two marks can fall on different rows. With an optional A and a required B expected but
    // only C recorded, A is skipped, so i is 1 and j is 0: row 0 marks C and row 1 marks B.
    if (k == i || k == j) out += "   <<<";
    out += "\n";
  }
  return out;
}

}  // namespace testsupport
