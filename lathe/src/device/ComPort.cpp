#include "ComPort.h"

#include <cstdio>
#include <initializer_list>

CComPort::CComPort() {
  InitializeCriticalSection(&m_lock);
  m_read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CComPort::~CComPort() {
  Close();
  for (HANDLE* h : {&m_read.hEvent, &m_write.hEvent, &m_hStop}) {
    if (*h) CloseHandle(*h);
    *h = nullptr;
  }
  DeleteCriticalSection(&m_lock);
}

bool CComPort::Open(int port) { return OpenDevice(port, true); }

// `restart` clears the stop flag: only before a listen thread exists. A reopen from the thread
// must never undo a Close that came meanwhile (Close would wait for the thread for ever).
bool CComPort::OpenDevice(int port, bool restart) {
  EnterCriticalSection(&m_lock);
  if (!restart && m_bStop) {
    LeaveCriticalSection(&m_lock);
    return false;
  }
  if (m_hPort == INVALID_HANDLE_VALUE) {
    char name[50];
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", port);
    m_hPort = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (m_hPort != INVALID_HANDLE_VALUE && restart) {
      m_bStop = false;
      ResetEvent(m_hStop);
    }
  }
  bool ok = m_hPort != INVALID_HANDLE_VALUE;
  LeaveCriticalSection(&m_lock);
  return ok;
}

bool CComPort::InitPort(int port, int baud, int dataBits) { return SetUp(port, baud, dataBits, true); }

bool CComPort::Reopen(int port, int baud, int dataBits) {
  if (!SetUp(port, baud, dataBits, false)) {
    ClosePort();
    return false;
  }
  return true;
}

bool CComPort::SetUp(int port, int baud, int dataBits, bool restart) {
  if (!OpenDevice(port, restart)) return false;
  EnterCriticalSection(&m_lock);
  bool ok = SetupComm(m_hPort, 1024, 1024) != FALSE;
  if (ok) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(m_hPort, &dcb);
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ok = SetCommState(m_hPort, &dcb) != FALSE;
  }
  if (ok) {
    // A read blocks until the first byte, then takes what follows within 2 ms, and gives up
    // after kReadTimeoutMs: the listen loop never spins and never waits forever, and a packet
    // split across reads is joined by the link. Waiting for a comm event instead is unreliable:
    // some drivers report it with an empty mask.
    COMMTIMEOUTS to{};
    to.ReadIntervalTimeout = 2;
    to.ReadTotalTimeoutConstant = kReadTimeoutMs;
    to.WriteTotalTimeoutMultiplier = 500;
    to.WriteTotalTimeoutConstant = 2000;
    ok = SetCommTimeouts(m_hPort, &to) != FALSE;
  }
  if (ok) ok = PurgeComm(m_hPort, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR) != FALSE;
  LeaveCriticalSection(&m_lock);
  return ok;
}

bool CComPort::Write(const uint8_t* data, DWORD& count) {
  EnterCriticalSection(&m_lock);
  bool ok = false;
  if (m_hPort != INVALID_HANDLE_VALUE) {
    ResetEvent(m_write.hEvent);
    m_write.Offset = m_write.OffsetHigh = 0;
    DWORD n = 0;
    BOOL done = WriteFile(m_hPort, data, count, &n, &m_write);
    if (!done && GetLastError() == ERROR_IO_PENDING) done = GetOverlappedResult(m_hPort, &m_write, &n, TRUE);
    ok = done && n == count;
    count = n;
  }
  LeaveCriticalSection(&m_lock);
  return ok;
}

int CComPort::Read(uint8_t* buffer, size_t capacity) {
  if (m_bStop) return kStopped;
  if (m_hPort == INVALID_HANDLE_VALUE) return kBroken;
  ResetEvent(m_read.hEvent);
  m_read.Offset = m_read.OffsetHigh = 0;
  DWORD n = 0;
  if (ReadFile(m_hPort, buffer, static_cast<DWORD>(capacity), &n, &m_read)) return static_cast<int>(n);
  if (GetLastError() != ERROR_IO_PENDING) return Failed(n);
  HANDLE waits[2] = {m_read.hEvent, m_hStop};
  DWORD w = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (w != WAIT_OBJECT_0) {
    CancelIo(m_hPort);
    GetOverlappedResult(m_hPort, &m_read, &n, TRUE);
    return kStopped;
  }
  if (!GetOverlappedResult(m_hPort, &m_read, &n, FALSE)) return Failed(n);
  return static_cast<int>(n);
}

// What a failed read means. Wine completes a read whose time-out passed as failed with
// ERROR_TIMEOUT; a line error aborts reads until it is cleared. Anything else is a port that is
// gone (a vanished pty gives ERROR_BROKEN_PIPE, an unplugged adapter one of several codes).
int CComPort::Failed(DWORD n) {
  const DWORD e = GetLastError();
  if (e == ERROR_TIMEOUT) return static_cast<int>(n);
  if (e == ERROR_OPERATION_ABORTED) {
    DWORD errors = 0;
    ClearCommError(m_hPort, &errors, nullptr);
    return 0;
  }
  return kBroken;
}

void CComPort::ClosePort() {
  EnterCriticalSection(&m_lock);
  if (m_hPort != INVALID_HANDLE_VALUE) {
    CancelIo(m_hPort);
    CloseHandle(m_hPort);
    m_hPort = INVALID_HANDLE_VALUE;
  }
  LeaveCriticalSection(&m_lock);
}

bool CComPort::WaitStop(DWORD ms) const { return m_bStop || WaitForSingleObject(m_hStop, ms) == WAIT_OBJECT_0; }

bool CComPort::ModemLines(bool& up) {
  DWORD lines = 0;
  if (m_hPort == INVALID_HANDLE_VALUE || !GetCommModemStatus(m_hPort, &lines)) return false;
  up = (lines & (MS_DSR_ON | MS_CTS_ON)) != 0;
  return true;
}

void CComPort::Close() {
  m_bStop = true;
  if (m_hStop) SetEvent(m_hStop);
  if (m_hThread) {
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  EnterCriticalSection(&m_lock);
  if (m_hPort != INVALID_HANDLE_VALUE) {
    PurgeComm(m_hPort, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    CloseHandle(m_hPort);
    m_hPort = INVALID_HANDLE_VALUE;
  }
  LeaveCriticalSection(&m_lock);
}
