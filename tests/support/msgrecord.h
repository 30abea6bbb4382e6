// Recorders of window messages for the window tests, in the manner of Wine's message tests.
//
// MessageRecorder watches one or more windows of this thread from its construction to its
// destruction and keeps every message they get (or only the listed ones), in order, marked sent
// (SendMessage: the sender waited) or posted (taken from the queue). Messages are recorded
// before the window handles them, so a record a message carries can still be read.
//
// A test states what it expects as a table and compares:
//
//   static const testsupport::ExpectedMessage kClick[] = {
//       {WM_LBUTTONDOWN, kPosted},
//       {WM_LBUTTONUP, kPosted},
//       {WM_COMMAND, kSent | kParent | kWParam, MAKEWPARAM(2001, BN_CLICKED)},
//   };
//   EXPECT_MESSAGES(recorder, kClick);
//
// Entries match in order. kParent means the second window given to the recorder (the first is
// the control itself); kWParam and kLParam also compare those; kOptional entries may be missing;
// kSent or kPosted, when given, must agree. A failure lists both sequences side by side with
// message names and marks where they part.
//
// NotificationRecorder<Detail> watches one window (a page, a dialog, an owner) for the listed
// notifications and keeps a Note for each: the message, its parameters and a Detail filled by
// the test's describe function at the moment the message arrives.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

enum MessageFlags : unsigned {
  kSent = 1u << 0,      // arrived through SendMessage
  kPosted = 1u << 1,    // taken from the message queue
  kParent = 1u << 2,    // expected at the second window watched instead of the first
  kWParam = 1u << 3,    // compare wParam
  kLParam = 1u << 4,    // compare lParam
  kOptional = 1u << 5,  // may be missing
};

struct ExpectedMessage {
  UINT message;
  unsigned flags;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct RecordedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  unsigned flags;  // kSent or kPosted
};

// "WM_COMMAND", a registered message's own name, or the number in hexadecimal.
std::string MessageName(UINT message);

class MessageRecorder {
 public:
  // Watches the windows; with `only` given, records just those messages.
  MessageRecorder(std::initializer_list<HWND> windows, std::initializer_list<UINT> only = {});
  virtual ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  // Further windows to watch; the first when the recorder was made with a null window (before
  // its window existed).
  void Watch(HWND window);
  const std::vector<RecordedMessage>& Messages() const { return messages_; }
  void Clear();
  size_t Count(UINT message) const;
  // The last one of that message; null when none came.
  const RecordedMessage* Last(UINT message) const;
  // Empty when the recorded messages are the expected sequence; otherwise a listing of both.
  std::string Compare(const ExpectedMessage* expected, size_t count) const;
  template <size_t N>
  std::string Compare(const ExpectedMessage (&expected)[N]) const {
    return Compare(expected, N);
  }
  std::string Compare(const std::vector<ExpectedMessage>& expected) const {
    return Compare(expected.data(), expected.size());
  }

  // Called by the hooks of this thread.
  void Offer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned how);

 protected:
  // Whether to keep a message the filters let through (all by default).
  virtual bool Accept(const RecordedMessage&) const { return true; }
  // Called as a message is recorded, before the window handles it.
  virtual void Recorded(const RecordedMessage&) {}
  virtual void Cleared() {}

 private:
  bool Wanted(HWND hwnd, UINT message) const;
  std::vector<HWND> windows_;
  std::vector<UINT> only_;
  std::vector<RecordedMessage> messages_;
};

struct NoDetail {};

template <class Detail = NoDetail>
class NotificationRecorder : public MessageRecorder {
 public:
  struct Note : Detail {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    unsigned how = 0;  // kSent or kPosted
  };
  using Describe = std::function<void(UINT message, WPARAM wParam, LPARAM lParam, Detail& detail)>;
  using Keep = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  // `describe` fills a note's Detail as the message arrives; `keep`, when given, drops the
  // messages it answers false for (a WM_NOTIFY of another code, say).
  NotificationRecorder(HWND window, std::initializer_list<UINT> messages, Describe describe = {}, Keep keep = {})
      : MessageRecorder({window}, messages), describe_(std::move(describe)), keep_(std::move(keep)) {}

  void clear() { Clear(); }
  size_t size() const { return notes_.size(); }
  bool empty() const { return notes_.empty(); }
  const Note& operator[](size_t i) const { return notes_[i]; }
  typename std::vector<Note>::const_iterator begin() const { return notes_.begin(); }
  typename std::vector<Note>::const_iterator end() const { return notes_.end(); }
  size_t Count(UINT message) const {
    size_t n = 0;
    for (const Note& note : notes_) n += note.message == message ? 1 : 0;
    return n;
  }
  size_t Count(UINT message, WPARAM wParam) const {
    size_t n = 0;
    for (const Note& note : notes_) n += (note.message == message && note.wParam == wParam) ? 1 : 0;
    return n;
  }
  const Note* Last(UINT message) const {
    for (auto it = notes_.rbegin(); it != notes_.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
  std::vector<Note> Of(UINT message) const {
    std::vector<Note> out;
    for (const Note& note : notes_)
      if (note.message == message) out.push_back(note);
    return out;
  }

 protected:
  bool Accept(const RecordedMessage& m) const override { return !keep_ || keep_(m.message, m.wParam, m.lParam); }
  void Recorded(const RecordedMessage& m) override {
    Note note;
    note.message = m.message;
    note.wParam = m.wParam;
    note.lParam = m.lParam;
    note.how = m.flags;
    if (describe_) describe_(m.message, m.wParam, m.lParam, note);
    notes_.push_back(note);
  }
  void Cleared() override { notes_.clear(); }

 private:
  Describe describe_;
  Keep keep_;
  std::vector<Note> notes_;
};

}  // namespace testsupport

// Compares a recorder's messages with an expected table (array or vector); on a mismatch the
// failure shows both sequences.
#define EXPECT_MESSAGES(recorder, expected)                        \
  do {                                                             \
    const std::string sequence_diff_ = (recorder).Compare(expected); \
    EXPECT_TRUE(sequence_diff_.empty()) << sequence_diff_;         \
  } while (0)

#endif  // _WIN32
