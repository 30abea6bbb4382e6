#include "DeviceProtocol.h"

#include <cwchar>
#include <vector>

#include "HostConfig.h"

namespace device {
namespace {

// Hexadecimal digits after spaces or tabs and an optional 0x; only the low byte is used. Stricter
// than the C runtime's base-16 conversion, on purpose: a sign ("-1", "+1"), other white space, or a
// "0x" without digits is no key byte, so such a row is refused rather than read as 0xFF or 0.
std::optional<uint8_t> HexByte(const std::wstring& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
  if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) i += 2;
  uint32_t v = 0;
  size_t digits = 0;
  for (; i < s.size(); ++i, ++digits) {
    wchar_t c = s[i];
    uint32_t d;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else break;
    v = (v << 4) | d;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<uint8_t>(v & 0xFF);
}

std::vector<std::wstring> Split(const std::wstring& s, wchar_t sep) {
  std::vector<std::wstring> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::wstring::npos ? std::wstring::npos : p - start));
    if (p == std::wstring::npos) break;
    start = p + 1;
  }
  return out;
}

bool Pair(const std::wstring& field, uint8_t& a, uint8_t& b) {
  auto parts = Split(field, L'.');
  if (parts.size() != 2) return false;
  auto x = HexByte(parts[0]), y = HexByte(parts[1]);
  if (!x || !y) return false;
  a = *x;
  b = *y;
  return true;
}

}  // namespace

std::optional<DevInfo> ParseRow(const std::wstring& text, uint8_t row) {
  auto fields = Split(text, L',');
  if (fields.size() < 2) return std::nullopt;
  DevInfo d;
  d.row = row;
  if (!Pair(fields[0], d.k0, d.k1) || !Pair(fields[1], d.l0, d.l1)) return std::nullopt;
  if (fields.size() >= 3) d.label = fields[2];
  return d;
}

bool KeyTable::Load(const Reader& read) {
  int count = hostcfg::ToInt(read(L"DEVICETABLE", L"COUNT"));
  if (count <= 0) return false;
  if (count > 256) count = 256;
  Clear();
  for (int n = 0; n < count; ++n) {
    wchar_t key[16];
    std::swprintf(key, 16, L"Name%d", n);
    auto row = ParseRow(read(L"DEVICETABLE", key), static_cast<uint8_t>(n));
    if (!row) continue;
    // A later row with the same key bytes replaces the earlier one.
    byCode_[row->k0 * 256u + row->k1] = *row;
    byRow_[row->row] = *row;
  }
  return true;
}

const DevInfo* KeyTable::FindKey(uint8_t b0, uint8_t b1) const {
  auto it = byCode_.find(b0 * 256u + b1);
  return it == byCode_.end() ? nullptr : &it->second;
}

const DevInfo* KeyTable::FindRow(uint8_t row) const {
  auto it = byRow_.find(row);
  return it == byRow_.end() ? nullptr : &it->second;
}

void KeyTable::Clear() {
  byCode_.clear();
  byRow_.clear();
}

std::wstring KeyTableFileName(const std::wstring& pluginFile, uint8_t subSysId, int panel) {
  std::wstring stem = pluginFile.substr(0, pluginFile.find(L'.'));
  return L"\\com\\keyboard_" + stem + L"_" + std::to_wstring(subSysId) + L"_" +
         std::to_wstring(panel) + L".ini";
}

ComSettings ReadComSettings(const Reader& read) {
  ComSettings s;
  s.enabled = hostcfg::ToInt(read(L"PARAM", L"ENABLECOM")) == 1;
  if (!s.enabled) return s;
  s.port = hostcfg::ToInt(read(L"PARAM", L"COMPORT"));
  s.dataBits = hostcfg::ToInt(read(L"PARAM", L"DATABITS"));
  s.baud = hostcfg::ToInt(read(L"PARAM", L"BAUD"));
  s.parity = hostcfg::ToInt(read(L"PARAM", L"PARITY"));
  int count = hostcfg::ToInt(read(L"KEY", L"count"));
  if (count > 256) count = 256;  // a byte has no more values to echo
  for (int i = 1; i <= count; ++i) {
    wchar_t key[16];
    std::swprintf(key, 16, L"key%d", i);
    if (auto b = HexByte(read(L"KEY", key))) s.echo.insert(*b);
  }
  return s;
}

namespace {
// One handwheel detent is 1/100 of a turn; selectors move in eighths of a turn.
constexpr float kDetent = 0.06283186f;
constexpr float kSelector[4] = {0.7853982f, 0.0f, -0.7853982f, -1.5707964f};
}  // namespace

Action Decode(const Packet& p, const KeyTable& table, const std::set<uint8_t>& echo) {
  Action a;
  if (table.Empty()) return a;
  if (p[0] == 0x87 && p[1] == 0x01) {
    if (p[2] == 0xFF) a = {Action::kJog, -kDetent};
    else if (p[2] == 0x00) a = {Action::kJog, kDetent};
    return a;
  }
  if (p[0] == 0x86 && p[1] == 0x07) {
    if (p[3] <= 3) a = {Action::kSelectAxis, kSelector[p[3]]};
    return a;
  }
  if (p[0] == 0x86 && p[1] == 0x08) {
    if (p[3] >= 1 && p[3] <= 4) a = {Action::kSelectIncrement, kSelector[p[3] - 1]};
    return a;
  }
  const DevInfo* row = table.FindKey(p[0], p[1]);
  if (!row) return a;
  a.kind = Action::kKey;
  a.keyCode = row->row;
  a.echo = echo.count(p[1]) != 0;
  return a;
}

bool IsPacketStart(const KeyTable& table, uint8_t b0, uint8_t b1) {
  if (b0 == 0x87 && b1 == 0x01) return true;
  if (b0 == 0x86 && (b1 == 0x07 || b1 == 0x08)) return true;
  return table.FindKey(b0, b1) != nullptr;
}

Packet EchoPacket(uint8_t b1) { return {0x40, b1, 0x00, 0x01}; }

std::optional<Packet> LampPacket(const KeyTable& table, uint8_t lampCode, uint8_t data, uint8_t on) {
  const DevInfo* row = table.FindRow(lampCode);
  if (!row) return std::nullopt;
  return Packet{row->l0, row->l1, data, on};
}

void LinkState::NoteKey(const Packet& p, uint8_t keyCode) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->b0 == p[0] && it->keyCode == keyCode) {
      held_.erase(it);
      break;
    }
  }
  if (p[3] != 0) held_.push_back({p[0], keyCode, p[2]});
}

std::vector<LinkState::HeldKey> LinkState::Lose(uint64_t now, bool portClosed, bool& told) {
  // A port that opened again and failed before the pendant answered is told too: the trainee
  // must not be left reading that it is open.
  told = !lost_ || openTold_;
  openTold_ = false;
  if (portClosed) {
    // Not at once: a port that opens but fails its first read must not make the loop spin.
    if (portOpen_) lastTry_ = now;
    portOpen_ = false;
  }
  lost_ = true;
  std::vector<HeldKey> out;
  out.swap(held_);
  return out;
}

LinkState::Heard LinkState::Tried(uint64_t now, bool opened) {
  lastTry_ = now;
  portOpen_ = opened;
  Heard h;
  h.sendLamps = h.portOpen = opened;
  openTold_ = opened;
  return h;
}

LinkState::Heard LinkState::Lines(bool up, uint64_t now, std::vector<HeldKey>& release, bool& toldLost) {
  toldLost = false;
  Heard h;
  if (linesUp_ && !up) {
    release = Lose(now, false, toldLost);
  } else if (!linesUp_ && up && lost_ && portOpen_) {
    h = Hear(now);
  }
  linesUp_ = up;
  return h;
}

LinkState::Heard LinkState::Hear(uint64_t now) {
  Heard h;
  if (lost_) {
    if (!portOpen_) return h;  // bytes of a port being closed
    lost_ = false;
    openTold_ = false;
    h.back = true;
    h.sendLamps = true;
  } else if (!heardOnce_ || now - lastHeard_ >= kSilenceMs) {
    h.sendLamps = true;
  }
  heardOnce_ = true;
  lastHeard_ = now;
  return h;
}

void LinkState::NoteLamp(uint8_t code, uint8_t data, uint8_t on) { lamps_[code] = {code, data, on}; }

std::vector<LinkState::Lamp> LinkState::Lamps() const {
  std::vector<Lamp> out;
  out.reserve(lamps_.size());
  for (const auto& l : lamps_) out.push_back(l.second);
  return out;
}

}  // namespace device
