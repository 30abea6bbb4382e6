// One serial port opened for overlapped input and output. Writers and the link's listen thread
// each have their own overlapped record, so a read and a write can be pending at once.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

class CComPort {
 public:
  CComPort();
  ~CComPort();
  CComPort(const CComPort&) = delete;
  CComPort& operator=(const CComPort&) = delete;

  // Opens "\\.\COMn" (numbers above 9 work the same way).
  bool Open(int port);
  // Opens and sets the port up: binary, no parity, one stop bit, the given baud rate and data
  // bits, 1 KiB queues, a read that returns within ReadTimeoutMs with whatever has arrived.
  bool InitPort(int port, int baud, int dataBits);
  bool IsOpen() const { return m_hPort != INVALID_HANDLE_VALUE; }

  // Writes the whole buffer and waits until the driver has taken it (never cuts the previous
  // packet); `count` returns the bytes written. False on a closed port or a failed write.
  bool Write(const uint8_t* data, DWORD& count);

  // Blocks until bytes arrive, the read time-out passes or Close is called. Returns the number
  // of bytes read (0 on a time-out), kStopped once Close was called, kBroken when the port
  // failed (a device unplugged, the far end of a virtual pair removed).
  int Read(uint8_t* buffer, size_t capacity);
  static constexpr int kStopped = -1;
  static constexpr int kBroken = -2;

  // For the listen thread: closes a broken port and keeps the thread; Reopen sets it up again
  // (false when it does not open, or once Close was called).
  void ClosePort();
  bool Reopen(int port, int baud, int dataBits);
  // Waits up to `ms`; true once Close was called.
  bool WaitStop(DWORD ms) const;
  // DSR or CTS, the lines a device holds up while it runs; false when the port has no modem
  // lines to report (a virtual port).
  bool ModemLines(bool& up);

  // Ends the listen thread given with SetListenThread (it must return once Read gives -1) and
  // closes the port. Safe to call twice.
  void Close();
  void SetListenThread(HANDLE thread) { m_hThread = thread; }
  bool HasListenThread() const { return m_hThread != nullptr; }
  bool Stopping() const { return m_bStop.load(); }

  static constexpr DWORD kReadTimeoutMs = 100;

 private:
  bool OpenDevice(int port, bool restart);
  int Failed(DWORD bytes);
  bool SetUp(int port, int baud, int dataBits, bool restart);

  HANDLE m_hPort = INVALID_HANDLE_VALUE;
  OVERLAPPED m_read{};
  OVERLAPPED m_write{};
  HANDLE m_hStop = nullptr;  // manual-reset: wakes a blocked reader at Close
  HANDLE m_hThread = nullptr;
  CRITICAL_SECTION m_lock;
  std::atomic<bool> m_bStop{false};
};
