// The serial link between a real port pair: COM7 is the link's end, COM8 the hardware panel's
// (a pseudo-terminal pair mapped into the Wine prefix, see tools/with-pty-pair.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "device/DeviceLink.h"
#include "testsupport.h"

using device::Packet;

namespace {

struct Owner : IDeviceLinkOwner {
  std::atomic<bool> loaded{true};
  mutable std::atomic<int> asked{0};  // packets the link had whole (it asks before it decodes)
  std::mutex m;
  std::vector<std::pair<int, int>> keys;  // (code, state)
  bool IsSceneLoaded() const override {
    ++asked;
    return loaded;
  }
  void PassKeyToPlugin(const uint8_t*, const uint8_t* code, const uint8_t*, const uint8_t* state) override {
    std::lock_guard<std::mutex> g(m);
    keys.emplace_back(*code, *state);
  }
  std::vector<PendantNotice> changes;  // DeviceLinkChanged, in order
  void DeviceLinkChanged(PendantNotice notice) override {
    std::lock_guard<std::mutex> g(m);
    changes.push_back(notice);
  }
  std::vector<PendantNotice> Changes() {
    std::lock_guard<std::mutex> g(m);
    return changes;
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(m);
    return keys.size();
  }
  std::pair<int, int> Last() {
    std::lock_guard<std::mutex> g(m);
    return keys.empty() ? std::make_pair(-1, -1) : keys.back();
  }
};

std::mutex g_motionLock;
std::vector<std::pair<char, float>> g_motion;
void Record(char what, float v) {
  std::lock_guard<std::mutex> g(g_motionLock);
  g_motion.emplace_back(what, v);
}
DeviceMotion Motion() {
  DeviceMotion m;
  m.jog = [](float v) { Record('j', v); };
  m.selectAxis = [](float v) { Record('a', v); };
  m.selectIncrement = [](float v) { Record('i', v); };
  return m;
}

device::Reader Ini(std::map<std::wstring, std::wstring> values) {
  return [values](const wchar_t* s, const wchar_t* k) {
    auto it = values.find(std::wstring(s) + L"/" + k);
    return it == values.end() ? std::wstring() : it->second;
  };
}

device::Reader Settings(int port) {
  return Ini({{L"PARAM/ENABLECOM", L"1"}, {L"PARAM/COMPORT", std::to_wstring(port)},
              {L"PARAM/BAUD", L"9600"}, {L"PARAM/DATABITS", L"8"}, {L"KEY/count", L"1"}, {L"KEY/key1", L"05"}});
}

device::Reader Table() {
  std::map<std::wstring, std::wstring> v{{L"DEVICETABLE/COUNT", L"130"}};
  for (int n = 0; n < 130; ++n) {
    wchar_t row[32];
    swprintf(row, 32, L"A0.%02X,4C.%02X,k", n, n);
    v[L"DEVICETABLE/Name" + std::to_wstring(n)] = row;
  }
  return Ini(v);
}

template <class Pred>
bool WaitFor(Pred p, DWORD ms = 30000) {
  DWORD end = GetTickCount() + ms;
  while (!p()) {
    if (int(end - GetTickCount()) <= 0) return false;
    Sleep(5);
  }
  return true;
}

}  // namespace

TEST(DeviceLink, KeysHandwheelSelectorsEchoAndLampsOverAPortPair) {
  Owner owner;
  CDeviceLink link(&owner, Settings(7), Motion());
  ASSERT_TRUE(link.IsEnabled());
  ASSERT_TRUE(link.IsListening()) << "COM7 should open in the test bed";
  testsupport::SerialEnd hw(L"\\\\.\\COM8");
  ASSERT_TRUE(hw.IsOpen());

  // Until a table is loaded nothing is served (no packet begins without one: nothing to wait for).
  hw.Send({0xA0, 0x05, 0x00, 0x01});
  Sleep(200);
  EXPECT_EQ(owner.Count(), 0u);

  link.LoadDeviceTable(Table());
  {
    std::lock_guard<std::mutex> g(g_motionLock);
    g_motion.clear();
  }
  // A press and a release arriving together both count; an echo key is echoed first.
  hw.Send({0xA0, 0x05, 0x00, 0x01, 0xA0, 0x05, 0x00, 0x00});
  ASSERT_TRUE(WaitFor([&] { return owner.Count() == 2; }));
  EXPECT_EQ(owner.keys[0], std::make_pair(5, 1));
  EXPECT_EQ(owner.keys[1], std::make_pair(5, 0));
  std::vector<uint8_t> echo = hw.Receive(300);
  EXPECT_EQ(echo, (std::vector<uint8_t>{0x40, 0x05, 0x00, 0x01, 0x40, 0x05, 0x00, 0x01}));

  // Halves of packets written apart are joined, not decoded as two packets.
  hw.Send({0xA0, 0x40});
  Sleep(30);
  hw.Send({0x00, 0x01, 0x87, 0x01, 0xFF, 0x00, 0x86, 0x07, 0x00, 0x02});
  ASSERT_TRUE(WaitFor([&] { return owner.Count() == 3; }));
  EXPECT_EQ(owner.keys[2], std::make_pair(64, 1));
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(g_motionLock);
    return g_motion.size() == 2;
  }));
  EXPECT_EQ(g_motion[0].first, 'j');
  EXPECT_FLOAT_EQ(g_motion[0].second, -0.06283186f);
  EXPECT_EQ(g_motion[1].first, 'a');
  EXPECT_FLOAT_EQ(g_motion[1].second, -0.7853982f);

  // Lamps go back through the plug-ins' callback; a code without a row sends nothing.
  uint8_t code = 64, zero = 0, on = 1, unknown = 200;
  CDeviceLink::DeviceLampCallBack(&code, &zero, &zero, &on);
  CDeviceLink::DeviceLampCallBack(&unknown, &zero, &zero, &on);
  EXPECT_EQ(hw.Receive(300), (std::vector<uint8_t>{0x4C, 0x40, 0x00, 0x01}));

  // While the scene loads, packets are dropped, not queued.
  owner.loaded = false;
  const int asked = owner.asked;
  hw.Send({0xA0, 0x06, 0x00, 0x01});
  ASSERT_TRUE(WaitFor([&] { return owner.asked > asked; })) << "the packet never reached the link";
  owner.loaded = true;
  EXPECT_EQ(owner.Count(), 3u);
}

TEST(DeviceLink, GarbageAndTableReloadsNeitherCrashNorWedgeTheLink) {
  Owner owner;
  CDeviceLink link(&owner, Settings(7), Motion());
  ASSERT_TRUE(link.IsListening());
  link.LoadDeviceTable(Table());
  testsupport::SerialEnd hw(L"\\\\.\\COM8");
  std::atomic<bool> done{false};
  std::thread reloader([&] {
    while (!done) link.LoadDeviceTable(Table());  // the UI thread switching panels
  });
  std::mt19937 rng(99);
  for (int i = 0; i < 100; ++i) {
    std::vector<uint8_t> burst(100);
    for (auto& b : burst) b = uint8_t(rng());
    hw.Send(burst);
  }
  for (int i = 0; i < 500; ++i) hw.Send({0xA0, uint8_t(i % 130), 0x00, uint8_t(i & 1)});
  // The last of the packets served (the garbage spoils at most the first few) while the tables
  // reload.
  EXPECT_TRUE(WaitFor([&] { return owner.Count() >= 450 && owner.Last() == std::make_pair(499 % 130, 1); }))
      << owner.Count() << " keys, the last " << owner.Last().first;
  done = true;
  reloader.join();
  // Whatever the garbage left half-read, a packet after a pause is decoded exactly.
  Sleep(DWORD(device::Reassembler::kGapMs) + 50);
  size_t before = owner.Count();
  hw.Send({0xA0, 0x2A, 0x00, 0x01});
  ASSERT_TRUE(WaitFor([&] { return owner.Count() == before + 1; }));
  std::lock_guard<std::mutex> g(owner.m);
  EXPECT_EQ(owner.keys.back(), std::make_pair(42, 1));
}

TEST(DeviceLink, APortThatDoesNotOpenIsTriedAgainAndWritesNothing) {
  Owner owner;
  CDeviceLink link(&owner, Settings(99), Motion());
  EXPECT_TRUE(link.IsEnabled());
  EXPECT_TRUE(link.IsListening()) << "a pendant plugged in later must be served";
  EXPECT_FALSE(link.IsPortOpen());
  link.LoadDeviceTable(Table());
  link.ReportLamp(64, 0, 1);  // must not block or crash
  link.HandleDevicePacket({0xA0, 0x05, 0x00, 0x01});
  EXPECT_EQ(owner.Count(), 1u) << "decoding itself does not depend on the port";

  CComPort port;
  DWORD count = 4;
  const uint8_t p[4] = {1, 2, 3, 4};
  EXPECT_FALSE(port.Write(p, count));
  EXPECT_EQ(count, 4u);
}

// Runs last: it leaves a new pair behind under the same names.
TEST(DeviceLink, APulledPortReleasesHeldKeysIsToldAndComesBackWithEveryLamp) {
  Owner owner;
  CDeviceLink link(&owner, Settings(7), Motion());
  link.LoadDeviceTable(Table());
  uint8_t zero = 0, on = 1, off = 0, jog = 70, edit = 65;
  CDeviceLink::DeviceLampCallBack(&jog, &zero, &zero, &on);
  CDeviceLink::DeviceLampCallBack(&edit, &zero, &zero, &off);
  {
    testsupport::SerialEnd hw(L"\\\\.\\COM8");
    hw.Send({0xA0, 0x54, 0x00, 0x01, 0xA0, 0x7F, 0x00, 0x01});  // X+ and spindle jog held
    hw.Send({0xA0, 0x46, 0x00, 0x01, 0xA0, 0x46, 0x00, 0x00});  // JOG pressed and released
    ASSERT_TRUE(WaitFor([&] { return owner.Count() == 4; }));
    ASSERT_TRUE(testsupport::PortPair(L"drop")) << "run under tools/with-pty-pair.sh";
    ASSERT_TRUE(WaitFor([&] { return !owner.Changes().empty(); })) << "the lost port was never noticed";
    EXPECT_EQ(owner.Changes(), std::vector<PendantNotice>{PendantNotice::Lost});
    std::lock_guard<std::mutex> g(owner.m);
    // The releases came before the owner was told, the held keys alone, in the order pressed.
    ASSERT_EQ(owner.keys.size(), 6u);
    EXPECT_EQ(owner.keys[4], std::make_pair(84, 0));
    EXPECT_EQ(owner.keys[5], std::make_pair(127, 0));
  }
  EXPECT_TRUE(link.IsListening());
  link.ReportLamp(jog, 0, 1);  // reported while lost: kept, written nowhere, never blocks
  ASSERT_TRUE(testsupport::PortPair(L"make"));
  testsupport::SerialEnd hw(L"\\\\.\\COM8");  // the pendant on the new pair: no key pressed
  ASSERT_TRUE(hw.IsOpen());
  // Every lamp kept, once, in code order, as soon as the port is open again; the trainee is told.
  const std::vector<uint8_t> lamps{0x4C, 0x41, 0x00, 0x00, 0x4C, 0x46, 0x00, 0x01};
  std::vector<uint8_t> got;
  ASSERT_TRUE(WaitFor([&] {
    std::vector<uint8_t> more = hw.Receive(100);
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= lamps.size();
  })) << "no lamp came back without a key";
  EXPECT_EQ(got, lamps);
  EXPECT_TRUE(link.IsPortOpen());
  ASSERT_TRUE(WaitFor([&] { return owner.Changes().size() == 2; }));
  EXPECT_EQ(owner.Changes()[1], PendantNotice::PortOpen);
  // Its first key: the pendant answers, and gets the lamps again before anything the key caused.
  hw.Send({0xA0, 0x23, 0x00, 0x01});
  ASSERT_TRUE(WaitFor([&] { return owner.Changes().size() == 3; })) << "the pendant was not heard on the new port";
  EXPECT_EQ(owner.Changes()[2], PendantNotice::Answered);
  got = hw.Receive(300);
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 8), lamps);
}

TEST(DeviceLink, OffUnlessEnableComIsOne) {
  Owner owner;
  CDeviceLink link(&owner, Ini({{L"PARAM/ENABLECOM", L"2"}, {L"PARAM/COMPORT", L"7"}}), Motion());
  EXPECT_FALSE(link.IsEnabled());
  EXPECT_FALSE(link.IsListening());
}

TEST(ComPort, WriteWaitsForTheDriverAndCloseJoinsABlockedListener) {
  CComPort port;
  ASSERT_TRUE(port.InitPort(7, 9600, 8));
  DWORD count = 4;
  const uint8_t p[4] = {9, 8, 7, 6};
  EXPECT_TRUE(port.Write(p, count));
  EXPECT_EQ(count, 4u);
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    uint8_t buf[8];
    while (port.Read(buf, sizeof buf) >= 0) {
    }
    ended = true;
  });
  Sleep(150);
  EXPECT_FALSE(ended);
  port.Close();
  reader.join();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(port.IsOpen());
}
