// The hardware panel's packets and key tables, decided without a port.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "device/DeviceProtocol.h"

using namespace device;

namespace {

// An ini file held in memory. Tests fill values directly, joining section and key with a slash,
// and hand the result of reader() to the loading code.
struct Ini {
  std::map<std::wstring, std::wstring> values;  // "SECTION/key" -> text
  Reader reader() const {
    // The closure holds a pointer to this Ini, not a copy. The Ini must outlive every use of the
    // reader, and entries changed later show through a reader made earlier.
    return [this](const wchar_t* s, const wchar_t* k) {
      auto it = values.find(std::wstring(s) + L"/" + k);
      // A missing key reads as empty text, just like a key stored with no text, so code under test
      // cannot tell the two apart.
      return it == values.end() ? std::wstring() : it->second;
    };
  }
};

// Writes COUNT and Name0, Name1 and so on from the vector, so a text's index is its row number.
// Load's result is not looked at: with no rows COUNT is 0 and the table comes back empty.
KeyTable TableOf(std::vector<std::wstring> rows) {
  Ini ini;
  ini.values[L"DEVICETABLE/COUNT"] = std::to_wstring(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) ini.values[L"DEVICETABLE/Name" + std::to_wstring(i)] = rows[i];
  KeyTable t;
  t.Load(ini.reader());
  return t;
}

// Row n serves key code n: put a row at index 70 as a real table would.
KeyTable TableWithRow70() {
  // Sized 71 so that index 70 exists. The loop below overwrites each of these starting texts.
  std::vector<std::wstring> rows(71, L"90.00,4C.00,-");
  for (size_t i = 0; i < rows.size(); ++i) {
    wchar_t buf[32];
    // The index becomes the second key byte in two hex digits: row 5 reads "90.05,4C.05,k5", so
    // the packet bytes 0x90 0x05 must find row 5.
    swprintf(buf, 32, L"90.%02X,4C.%02X,k%zu", unsigned(i), unsigned(i), i);
    rows[i] = buf;
  }
  // This replaces "90.46,4C.46,k70", so the bytes 0x90 0x46 no longer have a row. The label and
  // both byte pairs now differ from the pattern and show which row was really read.
  rows[70] = L"87.02,4C.01,X";
  // A decoy: this row claims the handwheel's own bytes, 0x87 0x01. The decode test needs it to
  // show that the handwheel is recognised without asking the table.
  rows[3] = L"87.01,11.11,looks like the handwheel";
  return TableOf(rows);
}

}  // namespace

TEST(DeviceTable, RowsMapKeyBytesAndLampBytes) {
  KeyTable t = TableWithRow70();
  const DevInfo* key = t.FindKey(0x87, 0x02);
  // Asserted, not just expected, because the lines below dereference the pointer.
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->row, 70);
  EXPECT_EQ(key->label, L"X");
  // Asked by row number, not by key bytes. Row 70's "4C.01" gives the first two bytes of the
  // packet and the last two arguments, 0 and 1, fill the third and fourth.
  auto lamp = LampPacket(t, 70, 0, 1);
  ASSERT_TRUE(lamp);
  EXPECT_EQ(*lamp, (Packet{0x4C, 0x01, 0x00, 0x01}));
  EXPECT_FALSE(LampPacket(t, 200, 0, 1)) << "a lamp code without a row sends nothing";
}

// Key and lamp bytes are hexadecimal digits after blanks and an optional 0x; anything else in a
// field refuses the row.
TEST(DeviceTable, RowFieldsReadAsHexOrRefuseTheRow) {
  // Edges worth noting: 1ff keeps its low byte 0xFF, "02x" stops at the x and still counts, and a
  // tab is a blank but a vertical tab is not. A bare 0x, a sign, an empty field or an absent lamp
  // pair refuses the row, while a missing label does not.
  const struct {
    const wchar_t* text;
    // On refused rows k1 is only a filler and is not compared.
    int k0, k1;  // -1: refused
  } cases[] = {
      {L"87.02,4C.01", 0x87, 0x02},   {L" 0x87.\t2,4C.01", 0x87, 0x02}, {L"0X1ff.0,0.0", 0xFF, 0x00},
      {L"87.02x,4C.01", 0x87, 0x02},  {L"0x.02,4C.01", -1, 0},          {L"-1.02,4C.01", -1, 0},
      {L"+1.02,4C.01", -1, 0},        {L"\v1.02,4C.01", -1, 0},         {L"87.,4C.01", -1, 0},
      {L"87.02,4C", -1, 0},           {L"87.02", -1, 0},                {L"g.02,4C.01", -1, 0},
  };
  for (const auto& c : cases) {
    auto row = ParseRow(c.text, 5);
    if (c.k0 < 0) {
      EXPECT_FALSE(row) << c.text;
      continue;
    }
    ASSERT_TRUE(row) << c.text;
    EXPECT_EQ(row->k0, c.k0) << c.text;
    EXPECT_EQ(row->k1, c.k1) << c.text;
  }
}

TEST(DeviceTable, LoadingRules) {
  // The second row mixes the spellings: a 0x prefix on both key bytes, a blank before the comma,
  // and a lamp pair in lower case with a single digit.
  KeyTable t = TableOf({L"90.01,4C.01,a", L"0x90.0x02 ,4c.2,b"});
  ASSERT_EQ(t.Size(), 2u);
  EXPECT_NE(t.FindKey(0x90, 0x02), nullptr) << "0x prefixes, blanks and lower case read as hex";

  // COUNT 0 or missing keeps the table in force.
  Ini empty;
  // Load runs on a table that already has two rows, so the size check after it proves a refused
  // load does not clear them first.
  EXPECT_FALSE(t.Load(empty.reader()));
  EXPECT_EQ(t.Size(), 2u);
  empty.values[L"DEVICETABLE/COUNT"] = L"0";
  EXPECT_FALSE(t.Load(empty.reader()));
  EXPECT_EQ(t.Size(), 2u);

  // A later row with the same key bytes wins the key; malformed rows are skipped, not guessed.
  KeyTable dup = TableOf({L"90.01,4C.01,first", L"90.01,4C.02,second", L"9001,4C.03,x", L"", L"90.05"});
  // Rows 0 and 1 share the bytes 0x90 0x01, and row 1 must be found. Of the others, "9001" has no
  // dot and "90.05" has no lamp field, so rows 2 and 4 must be absent.
  EXPECT_EQ(dup.FindKey(0x90, 0x01)->row, 1);
  EXPECT_EQ(dup.FindRow(2), nullptr);
  EXPECT_EQ(dup.FindRow(4), nullptr);

  // A table can hold no more rows than a byte can number.
  Ini big;
  big.values[L"DEVICETABLE/COUNT"] = L"100000";
  // COUNT claims 100000 but 300 rows exist. That is enough to pass the limit, so the 256 checked
  // below comes from the cap, rows 0 to 255, and not from running out of texts.
  for (int i = 0; i < 300; ++i) big.values[L"DEVICETABLE/Name" + std::to_wstring(i)] = L"91.01,4C.01,x";
  KeyTable b;
  EXPECT_TRUE(b.Load(big.reader()));
  EXPECT_EQ(b.Size(), 256u);
}

// The module name is cut at its first dot, so "a.b.dll" gives "a", and a name without a dot is
// used whole. The two numbers follow in decimal.
TEST(DeviceTable, FileName) {
  EXPECT_EQ(KeyTableFileName(L"VantorV70B.dll", 0, 1), L"\\com\\keyboard_VantorV70B_0_1.ini");
  EXPECT_EQ(KeyTableFileName(L"Panel", 3, 0), L"\\com\\keyboard_Panel_3_0.ini");
  EXPECT_EQ(KeyTableFileName(L"a.b.dll", 255, 2), L"\\com\\keyboard_a_255_2.ini");
}

TEST(DeviceSettings, EnabledOnlyByOneAndEchoKeysAsHex) {
  Ini ini;
  // Any value but 1 leaves the link off, even another nonzero number. The port is given here so
  // that the 0 read back shows it was skipped.
  ini.values = {{L"PARAM/ENABLECOM", L"2"}, {L"PARAM/COMPORT", L"12"}};
  EXPECT_FALSE(ReadComSettings(ini.reader()).enabled);
  EXPECT_EQ(ReadComSettings(ini.reader()).port, 0) << "nothing else is read while the link is off";
  // Echo keys count from key1, unlike the table rows, which count from Name0. They are hexadecimal
  // even without a prefix, so "120" is 0x120, while the port and the baud rate are decimal.
  ini.values = {{L"PARAM/ENABLECOM", L"1"}, {L"PARAM/COMPORT", L"12"}, {L"PARAM/BAUD", L"9600"},
                {L"PARAM/DATABITS", L"8"}, {L"KEY/count", L"3"}, {L"KEY/key1", L"0x1F"},
                {L"KEY/key2", L"120"}, {L"KEY/key3", L"zz"}};
  ComSettings s = ReadComSettings(ini.reader());
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.port, 12);
  EXPECT_EQ(s.baud, 9600);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.echo, (std::set<uint8_t>{0x1F, 0x20})) << "low byte of 0x120; text that is no number adds nothing";
}

// For 0x86 0x07 the fourth byte b gives a quarter of pi times (1 - b), so 3 gives -1.5707964 and 4
// is out of range. For 0x86 0x08 the range starts at 1 and the factor is (2 - b). The handwheel's
// sign comes from the third byte: 0xFF is negative, 0x00 positive, and 0x05 is no jog at all.
TEST(DevicePacket, DecodeTable) {
  KeyTable t = TableWithRow70();
  // Echo is looked up by the packet's second byte: 0x87 0x02 is in this set, 0x90 0x05 is not.
  std::set<uint8_t> echo = {0x02};
  struct Case {
    Packet p;
    Action::Kind kind;
    float value;
    int keyCode;
    bool echo;
  } cases[] = {
      {{0x87, 0x01, 0xFF, 0x33}, Action::kJog, -0.06283186f, 0, false},
      {{0x87, 0x01, 0x00, 0x00}, Action::kJog, 0.06283186f, 0, false},
      {{0x87, 0x01, 0x05, 0x00}, Action::kNone, 0, 0, false},  // never the table's row 3
      {{0x86, 0x07, 0x00, 0x00}, Action::kSelectAxis, 0.7853982f, 0, false},
      {{0x86, 0x07, 0x00, 0x01}, Action::kSelectAxis, 0.0f, 0, false},
      {{0x86, 0x07, 0x00, 0x02}, Action::kSelectAxis, -0.7853982f, 0, false},
      {{0x86, 0x07, 0x00, 0x03}, Action::kSelectAxis, -1.5707964f, 0, false},
      {{0x86, 0x07, 0x00, 0x04}, Action::kNone, 0, 0, false},
      {{0x86, 0x08, 0x00, 0x00}, Action::kNone, 0, 0, false},
      {{0x86, 0x08, 0x00, 0x01}, Action::kSelectIncrement, 0.7853982f, 0, false},
      {{0x86, 0x08, 0x00, 0x04}, Action::kSelectIncrement, -1.5707964f, 0, false},
      {{0x87, 0x02, 0x00, 0x01}, Action::kKey, 0, 70, true},
      {{0x90, 0x05, 0x00, 0x00}, Action::kKey, 0, 5, false},
      {{0x90, 0xEE, 0x00, 0x01}, Action::kNone, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.p[0]) << " " << int(c.p[1]) << " "
                                    << int(c.p[2]) << " " << int(c.p[3]));
    Action a = Decode(c.p, t, echo);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_FLOAT_EQ(a.value, c.value);
    // Only keys carry a code and an echo flag, so the 0 and false in the other rows are fillers.
    if (c.kind == Action::kKey) {
      EXPECT_EQ(a.keyCode, c.keyCode);
      EXPECT_EQ(a.echo, c.echo);
    }
  }
  EXPECT_EQ(EchoPacket(0x02), (Packet{0x40, 0x02, 0x00, 0x01}));
  // Until a table is loaded every packet is ignored, the handwheel included.
  EXPECT_EQ(Decode({0x87, 0x01, 0xFF, 0}, KeyTable(), echo).kind, Action::kNone);
}

// Each pair carries its own index in the second byte, so a lost, repeated or swapped packet shows
// up in the comparison at the end.
TEST(DevicePacket, ReassemblyKeepsEveryPacketWhateverTheSplit) {
  std::vector<uint8_t> stream;
  for (int i = 0; i < 50; ++i) {
    stream.insert(stream.end(), {0x90, uint8_t(i), 0x00, 0x01});  // press
    stream.insert(stream.end(), {0x90, uint8_t(i), 0x00, 0x00});  // release
  }
  // A fixed seed gives the same cuts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  Reassembler r;
  std::vector<Packet> got;
  size_t pos = 0;
  uint64_t now = 1000;
  while (pos < stream.size()) {
    // Reads of 1 to 9 bytes: one may end inside a packet, another may span three of them. The
    // minimum keeps the last read within the stream.
    size_t n = std::min<size_t>(stream.size() - pos, 1 + rng() % 9);  // split and merged reads
    r.Feed(stream.data() + pos, n, now, [&](const Packet& p) { got.push_back(p); });
    pos += n;
    // Time creeps by one per read, so the gap timeout should not discard the halves of a split
    // packet.
    now += 1;
  }
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(got[2 * i], (Packet{0x90, uint8_t(i), 0x00, 0x01}));
    EXPECT_EQ(got[2 * i + 1], (Packet{0x90, uint8_t(i), 0x00, 0x00}));
  }
}

TEST(DevicePacket, APartialPacketIsDroppedAfterAGap) {
  Reassembler r;
  std::vector<Packet> got;
  auto sink = [&](const Packet& p) { got.push_back(p); };
  uint8_t half[] = {0x90, 0x01};
  r.Feed(half, 2, 100, sink);  // the cable is pulled mid-packet
  uint8_t whole[] = {0x90, 0x02, 0x00, 0x01};
  // One past the gap limit. Had the two old bytes been kept, the first packet out would be 90 01
  // 90 02.
  r.Feed(whole, 4, 100 + Reassembler::kGapMs + 1, sink);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Packet{0x90, 0x02, 0x00, 0x01}));
}

// A turning handwheel sends packets back to back, so the line is never quiet long enough for the
// gap timeout: after a stray byte the next whole packet must be taken at once.
TEST(DevicePacket, AStrayByteInAHandwheelStreamLosesAtMostThePacketItHit) {
  KeyTable t = TableWithRow70();
  const size_t kPackets = 40;
  std::vector<uint8_t> clean;
  // The third byte alternates between 0x00 and 0xFF, the two values that decode as a jog, so every
  // clean packet counts as one.
  for (size_t i = 0; i < kPackets; ++i) clean.insert(clean.end(), {0x87, 0x01, uint8_t(i % 2 ? 0xFF : 0x00), 0x00});
  // Stray values: line noise, a handwheel or selector first byte, a key's first byte.
  for (uint8_t stray : {uint8_t(0x00), uint8_t(0x55), uint8_t(0x87), uint8_t(0x86), uint8_t(0x90), uint8_t(0xFF)}) {
    for (size_t at = 0; at <= 12; ++at) {  // every position within and between the first packets
      SCOPED_TRACE(testing::Message() << "stray 0x" << std::hex << int(stray) << std::dec << " at " << at);
      std::vector<uint8_t> stream = clean;
      stream.insert(stream.begin() + static_cast<long>(at), stray);
      Reassembler r;
      size_t jogs = 0, packets = 0;
      uint64_t now = 1000;
      // Three-byte reads drift against four-byte packets, so the stray byte and the packet borders
      // fall at changing places within a read.
      for (size_t pos = 0; pos < stream.size(); pos += 3, now += 1) {  // continuous, in 3-byte reads
        size_t n = std::min<size_t>(3, stream.size() - pos);
        r.Feed(
            stream.data() + pos, n, now,
            [&](const Packet& p) {
              ++packets;
              if (Decode(p, t, {}).kind == Action::kJog) ++jogs;
            },
            [&](uint8_t b0, uint8_t b1) { return IsPacketStart(t, b0, b1); });
      }
      // One packet of the 40 may be lost to the stray byte, wherever it lands.
      EXPECT_GE(jogs, kPackets - 1);
      EXPECT_LE(packets, kPackets) << "a packet was invented";
    }
  }
}

TEST(DevicePacket, ResynchronisingKeepsKeysAndSelectorsAndDropsOnlyWhatOpensNothing) {
  KeyTable t = TableWithRow70();
  std::vector<uint8_t> stream = {0x33, 0x44,                     // noise
                                 0x90, 0x05, 0x00, 0x01,         // key row 5 pressed
                                 0x12,                           // noise
                                 0x86, 0x07, 0x00, 0x02,         // axis selector
                                 0x86, 0x86, 0x08, 0x00, 0x03,   // a doubled first byte, increment
                                 0x87, 0x02, 0x00, 0x01};        // key row 70
  Reassembler r;
  std::vector<Packet> got;
  // All 20 bytes arrive in one call, so resynchronising has to work within a single Feed and
  // cannot lean on the clock.
  r.Feed(stream.data(), stream.size(), 5, [&](const Packet& p) { got.push_back(p); },
         [&](uint8_t b0, uint8_t b1) { return IsPacketStart(t, b0, b1); });
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (Packet{0x90, 0x05, 0x00, 0x01}));
  EXPECT_EQ(got[1], (Packet{0x86, 0x07, 0x00, 0x02}));
  EXPECT_EQ(got[2], (Packet{0x86, 0x08, 0x00, 0x03}));
  EXPECT_EQ(got[3], (Packet{0x87, 0x02, 0x00, 0x01}));
  // Four packets use 16 of the 20 bytes. The rest are 0x33, 0x44, 0x12 and the first 0x86 of the
  // doubled pair: 86 86 opens nothing, so one byte goes and 86 08 is tried next.
  EXPECT_EQ(r.Dropped(), 4u);
  EXPECT_EQ(r.Pending(), 0u);
}

TEST(DevicePacket, GarbageNeverDecodesOutsideTheTable) {
  KeyTable t = TableWithRow70();
  std::set<uint8_t> echo = {0x02, 0x10};
  std::mt19937 rng(12345);
  Reassembler r;
  size_t packets = 0;
  for (int i = 0; i < 20000; ++i) {
    uint8_t buf[7];
    // From 0 to 7 bytes, so empty reads are exercised too and buf is never overrun.
    size_t n = rng() % 8;
    for (size_t k = 0; k < n; ++k) buf[k] = uint8_t(rng());
    // The time jumps both ways: for i = 100 it is either 30000 or 100. Feed must cope with a clock
    // that steps back as well as with long gaps.
    r.Feed(buf, n, uint64_t(i) * (rng() % 3 == 0 ? 300 : 1), [&](const Packet& p) {
      ++packets;
      Action a = Decode(p, t, echo);
      if (a.kind == Action::kKey) {
        // A failed assertion here leaves only the lambda, not the test, but it still keeps the
        // next line from using a null row.
        ASSERT_NE(t.FindKey(p[0], p[1]), nullptr);
        EXPECT_EQ(a.keyCode, t.FindKey(p[0], p[1])->row);
      }
    });
    // A fourth byte completes a packet or causes a drop, so at most three may wait between calls.
    ASSERT_LT(r.Pending(), 4u);
  }
  // Without this the test could pass by delivering hardly any packets and so checking nothing.
  EXPECT_GT(packets, 1000u);
}

namespace {
// The fourth byte is the key's state, 1 for pressed and 0 for released. The first byte is the same
// for all, so keys differ by b1.
Packet KeyPacket(uint8_t b1, uint8_t state) { return {0xA0, b1, 0x00, state}; }
std::vector<int> Codes(const std::vector<LinkState::HeldKey>& keys) {
  std::vector<int> out;
  for (const auto& k : keys) out.push_back(k.keyCode);
  return out;
}
}  // namespace

TEST(DeviceLinkState, ALostLinkReleasesExactlyTheKeysStillHeldOnceAndTellsOnce) {
  LinkState s;
  s.NoteKey(KeyPacket(0x54, 1), 84);  // X+ held
  s.NoteKey(KeyPacket(0x7F, 1), 127); // spindle jog held
  s.NoteKey(KeyPacket(0x46, 1), 70);  // JOG pressed and released
  s.NoteKey(KeyPacket(0x46, 0), 70);
  s.NoteKey(KeyPacket(0x54, 1), 84);  // a repeated press is held once
  bool told = false;
  // Key 70 is missing because its release was noted. The order is compared too: 127 comes before
  // 84, whose repeated press was the last one noted.
  EXPECT_EQ(Codes(s.Lose(1000, true, told)), (std::vector<int>{127, 84}));
  EXPECT_TRUE(told);
  EXPECT_TRUE(s.IsLost());
  // A second failure of the same loss releases nothing more and tells nothing.
  EXPECT_TRUE(s.Lose(1100, true, told).empty());
  // told still held true from the first loss, so this shows that Lose writes the flag each time.
  EXPECT_FALSE(told);
}

TEST(DeviceLinkState, ALostPortIsTriedAgainGetsTheLampsWhenItOpensAndIsBackWhenThePendantAnswers) {
  LinkState s;
  s.NoteLamp(0x44, 0, 1);
  EXPECT_TRUE(s.Hear(100).sendLamps) << "the pendant's first packet gets every lamp";
  bool told = false;
  // Each attempt is due one retry interval after the previous failure: the first counts from the
  // loss, the second from the attempt that did not open.
  const uint64_t lost = 1000, retry = lost + LinkState::kRetryMs, again = retry + LinkState::kRetryMs;
  s.Lose(lost, true, told);
  EXPECT_FALSE(s.RetryDue(retry - 1));
  ASSERT_TRUE(s.RetryDue(retry));
  LinkState::Heard h = s.Tried(retry, false);
  EXPECT_FALSE(h.sendLamps || h.portOpen || h.back) << "a port that did not open asks nothing";
  EXPECT_FALSE(s.RetryDue(retry + 1));
  EXPECT_TRUE(s.RetryDue(again));
  h = s.Tried(again, true);
  EXPECT_TRUE(h.sendLamps) << "the lamps go out as soon as the port opens, before any key";
  EXPECT_TRUE(h.portOpen);
  EXPECT_FALSE(h.back);
  EXPECT_FALSE(s.RetryDue(again + 10 * LinkState::kRetryMs)) << "an open port is not tried again";
  EXPECT_TRUE(s.IsLost()) << "an open port is not yet a pendant";
  // It fails before the pendant answers: told again (nothing is held), and tried again.
  EXPECT_TRUE(s.Lose(again + 50, true, told).empty());
  EXPECT_TRUE(told) << "the trainee must not be left reading that the port is open";
  EXPECT_TRUE(s.Lose(again + 60, true, told).empty());
  EXPECT_FALSE(told) << "once";
  // Counted from the failure at again + 50, not from the repeat at again + 60: a second report of
  // the same loss must not push the next attempt back.
  const uint64_t open = again + 50 + LinkState::kRetryMs;
  ASSERT_TRUE(s.RetryDue(open));
  EXPECT_TRUE(s.Tried(open, true).portOpen);
  // Opening the port only asked for the lamps. It takes a packet from the pendant to end the loss
  // and report it as back.
  h = s.Hear(open + 200);
  EXPECT_TRUE(h.back);
  EXPECT_TRUE(h.sendLamps) << "again: the pendant may have opened its end after they went out";
  EXPECT_FALSE(h.portOpen);
  EXPECT_FALSE(s.IsLost());
  h = s.Hear(open + 300);
  EXPECT_FALSE(h.back);
  EXPECT_FALSE(h.sendLamps);
  // A restart of the pendant program alone: silent, then heard again.
  h = s.Hear(open + 300 + LinkState::kSilenceMs);
  EXPECT_FALSE(h.back);
  EXPECT_TRUE(h.sendLamps);
  // A port that never opened at start is tried, and told as back once the pendant answers.
  LinkState late;
  // No loss was ever reported here, yet starting closed follows the same path: a retry after one
  // interval, then back at the first packet.
  late.StartClosed(0);
  EXPECT_TRUE(late.RetryDue(LinkState::kRetryMs));
  EXPECT_TRUE(late.Tried(LinkState::kRetryMs, true).portOpen);
  EXPECT_TRUE(late.Hear(LinkState::kRetryMs + 10).back);
}

TEST(DeviceLinkState, ModemLinesThatDropLoseTheLinkAndLinesThatRiseBringItBack) {
  LinkState s;
  std::vector<LinkState::HeldKey> release;
  bool lost = false;
  // Low lines count as a loss only after they have been up once. Otherwise a pendant that does not
  // drive them could never be used.
  EXPECT_FALSE(s.Lines(false, 0, release, lost).back) << "lines never up: a pendant without them";
  EXPECT_FALSE(lost);
  s.Lines(true, 10, release, lost);
  s.NoteKey(KeyPacket(0x55, 1), 85);
  // Falling lines act like a lost port: the held key 85 is handed over for release and the link is
  // marked lost.
  s.Lines(false, 20, release, lost);
  EXPECT_TRUE(lost);
  EXPECT_EQ(Codes(release), std::vector<int>{85});
  EXPECT_TRUE(s.IsLost());
  release.clear();
  // Rising lines alone bring the link back, with no packet heard, and lost is set to false again.
  LinkState::Heard h = s.Lines(true, 30, release, lost);
  EXPECT_FALSE(lost);
  EXPECT_TRUE(h.back);
  EXPECT_TRUE(h.sendLamps);
}

TEST(DeviceLinkState, LampsKeepTheLatestStateOfEachCodeUntilAnotherPanelStarts) {
  LinkState s;
  s.NoteLamp(0x46, 0, 1);
  s.NoteLamp(0x40, 0, 1);
  s.NoteLamp(0x46, 0, 0);
  auto lamps = s.Lamps();
  // Three notes leave two entries, in order of code and not of arrival. Code 0x46 stays listed
  // with on = 0, so a lamp switched off is remembered as off and not forgotten.
  ASSERT_EQ(lamps.size(), 2u);
  EXPECT_EQ(lamps[0].code, 0x40);
  EXPECT_EQ(lamps[0].on, 1);
  EXPECT_EQ(lamps[1].code, 0x46);
  EXPECT_EQ(lamps[1].on, 0);
  s.ForgetLamps();
  EXPECT_TRUE(s.Lamps().empty());
}
