// The hardware operator panel's serial protocol: 4-byte packets both ways, the device key table
// that maps device bytes to panel key and lamp codes, and com\com.ini. Plain C++ (no Windows
// header): the link's decisions are tested natively, the port itself lives in ComPort.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace device {

using Packet = std::array<uint8_t, 4>;

// One row of a key table: row n serves panel key code n and panel lamp code n.
struct DevInfo {
  std::wstring label;
  uint8_t row = 0;
  uint8_t k0 = 0, k1 = 0;  // the device bytes of the key
  uint8_t l0 = 0, l1 = 0;  // the device bytes that address the lamp
  uint8_t spare = 0;
};

// "k0.k1,l0.l1,label" with hexadecimal bytes; nullopt for a row without both dotted fields.
std::optional<DevInfo> ParseRow(const std::wstring& text, uint8_t row);

// Reads one value's text of an ini section; empty when missing.
using Reader = std::function<std::wstring(const wchar_t* section, const wchar_t* key)>;

class KeyTable {
 public:
  // Loads [DEVICETABLE]; a COUNT of 0 (or none) keeps the table in force and returns false.
  // At most 256 rows (a row number is one byte); malformed rows are skipped.
  bool Load(const Reader& read);
  bool Empty() const { return byCode_.empty() && byRow_.empty(); }
  const DevInfo* FindKey(uint8_t b0, uint8_t b1) const;
  const DevInfo* FindRow(uint8_t row) const;
  size_t Size() const { return byRow_.size(); }
  void Clear();

 private:
  std::map<uint32_t, DevInfo> byCode_;  // b0 * 256 + b1
  std::map<uint8_t, DevInfo> byRow_;
};

// "\com\keyboard_<plug-in file up to its first dot>_<SubSysID>_<panel>.ini"
std::wstring KeyTableFileName(const std::wstring& pluginFile, uint8_t subSysId, int panel);

struct ComSettings {
  bool enabled = false;  // ENABLECOM is exactly 1
  int port = 0;
  int dataBits = 0;
  int baud = 0;
  int parity = 0;           // read, never applied: the port runs 8N1-style without parity
  std::set<uint8_t> echo;   // [KEY] second device bytes that are echoed back
};
// [PARAM] and [KEY] of com\com.ini; only ENABLECOM is read when the link is off.
ComSettings ReadComSettings(const Reader& read);

// What one packet from the device asks for.
struct Action {
  enum Kind { kNone, kJog, kSelectAxis, kSelectIncrement, kKey } kind = kNone;
  float value = 0;          // handwheel angle or selector angle
  uint8_t keyCode = 0;      // the row number, handed to the plug-in as its key code
  bool echo = false;        // write EchoPacket(b1) before the key reaches the plug-in
};
Action Decode(const Packet& p, const KeyTable& table, const std::set<uint8_t>& echo);

Packet EchoPacket(uint8_t b1);
// The packet for a lamp report, or nullopt when the table has no row for the lamp code.
std::optional<Packet> LampPacket(const KeyTable& table, uint8_t lampCode, uint8_t data, uint8_t on);

// Whether two bytes can open a packet: the handwheel (0x87 0x01), a selector (0x86 0x07 or
// 0x86 0x08) or a key of the table.
bool IsPacketStart(const KeyTable& table, uint8_t b0, uint8_t b1);

// Bytes arrive from the port in any split: whole packets come out in order; nothing is invented.
// A gap longer than the timeout drops a partial packet (a cable pulled mid-packet must not shift
// every later packet by the bytes that did arrive). Given `isStart`, a pair of leading bytes
// that opens no packet loses its first byte, so that after a stray byte the next whole packet
// is taken at once instead of every later one being cut in the wrong place.
class Reassembler {
 public:
  // `now` in milliseconds of any monotonic clock.
  template <class Out>
  void Feed(const uint8_t* data, size_t n, uint64_t now, Out&& out) {
    Feed(data, n, now, out, [](uint8_t, uint8_t) { return true; });
  }
  template <class Out, class IsStart>
  void Feed(const uint8_t* data, size_t n, uint64_t now, Out&& out, IsStart&& isStart) {
    if (fill_ > 0 && now - last_ > kGapMs) fill_ = 0;
    last_ = now;
    for (size_t i = 0; i < n; ++i) {
      buf_[fill_++] = data[i];
      if (fill_ == 2 && !isStart(buf_[0], buf_[1])) {
        buf_[0] = buf_[1];
        fill_ = 1;
        ++dropped_;
      }
      if (fill_ == 4) {
        out(buf_);
        fill_ = 0;
      }
    }
  }
  size_t Pending() const { return fill_; }
  // Bytes skipped because they opened no packet.
  uint64_t Dropped() const { return dropped_; }
  static constexpr uint64_t kGapMs = 200;

 private:
  Packet buf_{};
  size_t fill_ = 0;
  uint64_t last_ = 0;
  uint64_t dropped_ = 0;
};

// What the link keeps across a lost port, and when it acts. The protocol has no greeting and no
// key-up on its own: the keys the pendant holds are remembered so that a lost link releases them
// (a machine never moves on a key nobody holds); the lamps last reported are remembered so that a
// pendant that answers after a reopen, a silence or a restart of its own gets every lamp again.
// A pendant that only falls silent on an open port cannot be told from one whose key is held.
class LinkState {
 public:
  struct HeldKey {
    uint8_t b0 = 0, keyCode = 0, b2 = 0;
  };
  struct Lamp {
    uint8_t code = 0, data = 0, on = 0;
  };
  // What a packet from the pendant (before it is decoded), or a port opened again, asks of the link.
  struct Heard {
    bool sendLamps = false;  // every remembered lamp again
    bool portOpen = false;   // tell the trainee the port is open again (the pendant not yet heard)
    bool back = false;       // tell the trainee the pendant answers again
  };

  // A key packet passed to the panel: a press is held until its release or a lost link.
  void NoteKey(const Packet& p, uint8_t keyCode);
  // The port failed (`portClosed`: the link closes it and tries it again) or the pendant's modem
  // lines dropped: the held keys, in the order they were pressed, to be released now (forgotten
  // here); `told` is set when the trainee must hear of it (once per loss).
  std::vector<HeldKey> Lose(uint64_t now, bool portClosed, bool& told);
  // The port did not open at start: tried again like a lost one, nothing to tell yet.
  void StartClosed(uint64_t now) {
    lost_ = true;
    portOpen_ = false;
    lastTry_ = now;
  }
  bool IsLost() const { return lost_; }
  // Whether a lost port is due another try to open it, and that one was made. A port that opens
  // gets every lamp at once: a lamp is output, a pendant not yet there loses nothing, and one that
  // is shows the screen's lamps before any key is pressed.
  bool RetryDue(uint64_t now) const { return lost_ && !portOpen_ && now - lastTry_ >= kRetryMs; }
  Heard Tried(uint64_t now, bool opened);
  bool PortOpen() const { return portOpen_; }
  // Modem lines seen (a real port): lines that were up and drop lose the link; lines that come
  // up again make the pendant heard. Ports without modem lines never call this.
  Heard Lines(bool up, uint64_t now, std::vector<HeldKey>& release, bool& toldLost);
  // A whole packet arrived. The first after a loss gets every lamp again too: a pendant program
  // that opened its end after the port came back may have dropped what was sent then.
  Heard Hear(uint64_t now);

  void NoteLamp(uint8_t code, uint8_t data, uint8_t on);
  // Another panel started: the lamps it shows are its own.
  void ForgetLamps() { lamps_.clear(); }
  std::vector<Lamp> Lamps() const;

  // A try twice a second: a port plugged back is served before the trainee reaches for a key
  // (at two seconds, keys pressed meanwhile were purged by the open), and a missing one costs a
  // failed open now and then.
  static constexpr uint64_t kRetryMs = 500;
  // A pendant program that restarts is silent longer than this; a packet after such a silence
  // gets every lamp first (harmless when the pendant had them: the same states again).
  static constexpr uint64_t kSilenceMs = 3000;

 private:
  std::vector<HeldKey> held_;
  std::map<uint8_t, Lamp> lamps_;
  bool lost_ = false;
  bool portOpen_ = true;
  bool openTold_ = false;  // the trainee heard the port is open again; the pendant has not answered
  bool heardOnce_ = false;
  bool linesUp_ = false;
  uint64_t lastTry_ = 0;
  uint64_t lastHeard_ = 0;
};

}  // namespace device
