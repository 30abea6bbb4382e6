// Serial ports under Wine: COM5 and COM6 are the two ends of one pseudo-terminal pair
// (tools/with-pty-pair.sh), so 4-byte packets written on one arrive on the other.
// Known Wine limit: WaitCommEvent(EV_RXCHAR) completes at once with an empty mask on a pty,
// so a reader must look at the queue (ClearCommError) or block in a timed read, never trust
// the mask alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>

#include "testsupport.h"

namespace {

struct Port {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Port(const wchar_t* name) {
    h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(h, &dcb);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    SetCommState(h, &dcb);
    COMMTIMEOUTS to{};
    to.ReadIntervalTimeout = 50;
    to.ReadTotalTimeoutConstant = 2000;
    SetCommTimeouts(h, &to);
    SetCommMask(h, EV_RXCHAR);
  }
  ~Port() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  bool Write(const std::array<uint8_t, 4>& p) {
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD n = 0;
    BOOL ok = WriteFile(h, p.data(), 4, &n, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(h, &ov, &n, TRUE);
    CloseHandle(ov.hEvent);
    return ok && n == 4;
  }
  // Reads exactly 4 bytes or gives up after the read timeouts.
  bool Read(std::array<uint8_t, 4>& p) {
    DWORD got = 0;
    for (int tries = 0; got < 4 && tries < 20; ++tries) {
      OVERLAPPED ov{};
      ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      DWORD n = 0;
      BOOL ok = ReadFile(h, p.data() + got, 4 - got, &n, &ov);
      if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(h, &ov, &n, TRUE);
      CloseHandle(ov.hEvent);
      if (!ok) return false;
      got += n;
    }
    return got == 4;
  }
};

}  // namespace

TEST(Serial, FourBytePacketsTravelBothWays) {
  Port a(L"\\\\.\\COM5"), b(L"\\\\.\\COM6");
  ASSERT_NE(a.h, INVALID_HANDLE_VALUE) << "COM5 did not open: " << GetLastError();
  ASSERT_NE(b.h, INVALID_HANDLE_VALUE) << "COM6 did not open: " << GetLastError();

  const std::array<uint8_t, 4> key{0xA5, 17, 0x00, 1};
  const std::array<uint8_t, 4> lamp{'M', 0, 0, 1};
  std::array<uint8_t, 4> got{};
  ASSERT_TRUE(a.Write(key));
  ASSERT_TRUE(b.Read(got));
  EXPECT_EQ(got, key);
  ASSERT_TRUE(b.Write(lamp));
  ASSERT_TRUE(a.Read(got));
  EXPECT_EQ(got, lamp);
}

TEST(Serial, WaitCommEventThenQueueTellsWhetherBytesArrived) {
  Port a(L"\\\\.\\COM5"), b(L"\\\\.\\COM6");
  ASSERT_NE(a.h, INVALID_HANDLE_VALUE);
  ASSERT_NE(b.h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(a.Write({1, 2, 3, 4}));
  // The bytes have arrived before the wait begins.
  testsupport::PumpUntil([&] {
    COMSTAT st{};
    DWORD errors = 0;
    return ClearCommError(b.h, &errors, &st) && st.cbInQue >= 4;
  });

  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD mask = 0;
  BOOL ok = WaitCommEvent(b.h, &mask, &ov);
  if (!ok && GetLastError() == ERROR_IO_PENDING) {
    DWORD n;
    ok = WaitForSingleObject(ov.hEvent, 30000) == WAIT_OBJECT_0 && GetOverlappedResult(b.h, &ov, &n, FALSE);
  }
  CloseHandle(ov.hEvent);
  EXPECT_TRUE(ok);
  // Whatever the mask says, the queue must show the bytes.
  COMSTAT st{};
  DWORD errors = 0;
  ASSERT_TRUE(ClearCommError(b.h, &errors, &st));
  EXPECT_EQ(st.cbInQue, 4u);
  std::array<uint8_t, 4> got{};
  ASSERT_TRUE(b.Read(got));
  EXPECT_EQ(got, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  RecordProperty("wait_mask", static_cast<int>(mask));
}
