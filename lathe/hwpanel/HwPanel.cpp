// HwPanel: plays the hardware operator panel on the far end of a serial port, so the link can be
// tried without the hardware (with a virtual null-modem pair) and driven by tests.
//
//   HwPanel COMn [--baud 9600] [--table keyboard_VantorV70B_1_0.ini]
//
// Reads commands from standard input, one a line:
//   press NAME|ROW       key down then key up (NAME is a row label of the key table)
//   down NAME|ROW        key down only        up NAME|ROW   key up only
//   wheel N              N handwheel detents (negative turns backwards)
//   axis 0..3            axis selector        inc 1..4      increment selector
//   raw XX XX XX XX      any four bytes (hexadecimal)
//   wait MS              listen for MS milliseconds
//   quit
// Every packet that arrives is printed as "recv XX XX XX XX" (lamp and echo packets).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

HANDLE g_port = INVALID_HANDLE_VALUE;
std::map<std::string, std::pair<unsigned, unsigned>> g_keysByName;
std::map<unsigned, std::pair<unsigned, unsigned>> g_keysByRow;

bool OpenPort(const char* name, DWORD baud) {
  char path[64];
  std::snprintf(path, sizeof path, "\\\\.\\%s", name);
  g_port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (g_port == INVALID_HANDLE_VALUE) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(g_port, &dcb);
  dcb.BaudRate = baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  SetCommState(g_port, &dcb);
  COMMTIMEOUTS to{};
  to.ReadIntervalTimeout = 20;
  to.ReadTotalTimeoutConstant = 50;
  SetCommTimeouts(g_port, &to);
  return true;
}

bool Send(const unsigned char p[4]) {
  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD n = 0;
  BOOL ok = WriteFile(g_port, p, 4, &n, &ov);
  if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(g_port, &ov, &n, TRUE);
  CloseHandle(ov.hEvent);
  return ok && n == 4;
}

// Prints whatever arrives within `ms`, in packets of four.
void Listen(DWORD ms) {
  static std::vector<unsigned char> pending;
  DWORD end = GetTickCount() + ms;
  do {
    unsigned char buf[64];
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD n = 0;
    BOOL ok = ReadFile(g_port, buf, sizeof buf, &n, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(g_port, &ov, &n, TRUE);
    CloseHandle(ov.hEvent);
    if (ok) pending.insert(pending.end(), buf, buf + n);
    while (pending.size() >= 4) {
      std::printf("recv %02X %02X %02X %02X\n", pending[0], pending[1], pending[2], pending[3]);
      pending.erase(pending.begin(), pending.begin() + 4);
    }
    std::fflush(stdout);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

void LoadTable(const char* file) {
  char full[MAX_PATH];
  GetFullPathNameA(file, MAX_PATH, full, nullptr);
  int count = GetPrivateProfileIntA("DEVICETABLE", "COUNT", 0, full);
  for (int i = 0; i < count && i < 256; ++i) {
    char key[16], row[256];
    std::snprintf(key, sizeof key, "Name%d", i);
    GetPrivateProfileStringA("DEVICETABLE", key, "", row, sizeof row, full);
    unsigned k0, k1, l0, l1;
    char label[128] = {};
    if (std::sscanf(row, "%x.%x,%x.%x,%127[^\r\n]", &k0, &k1, &l0, &l1, label) >= 4) {
      g_keysByRow[static_cast<unsigned>(i)] = {k0, k1};
      if (label[0]) g_keysByName[label] = {k0, k1};
    }
  }
  std::fprintf(stderr, "HwPanel: %d rows from %s\n", count, full);
}

bool FindKey(const char* what, unsigned& k0, unsigned& k1) {
  auto it = g_keysByName.find(what);
  if (it != g_keysByName.end()) {
    k0 = it->second.first;
    k1 = it->second.second;
    return true;
  }
  char* end = nullptr;
  unsigned long row = std::strtoul(what, &end, 10);
  if (end && *end == 0 && g_keysByRow.count(static_cast<unsigned>(row))) {
    k0 = g_keysByRow[static_cast<unsigned>(row)].first;
    k1 = g_keysByRow[static_cast<unsigned>(row)].second;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: HwPanel COMn [--baud N] [--table FILE]\n");
    return 2;
  }
  DWORD baud = 9600;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--baud")) baud = static_cast<DWORD>(std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--table")) LoadTable(argv[i + 1]);
  }
  if (!OpenPort(argv[1], baud)) {
    std::fprintf(stderr, "HwPanel: cannot open %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    char cmd[32] = {}, arg[128] = {};
    int n = std::sscanf(line, "%31s %127[^\r\n]", cmd, arg);
    if (n < 1) continue;
    unsigned char p[4] = {};
    unsigned k0, k1;
    std::string c = cmd;
    if (c == "quit") break;
    if (c == "wait") {
      Listen(static_cast<DWORD>(std::atoi(arg)));
    } else if (c == "press" || c == "down" || c == "up") {
      if (!FindKey(arg, k0, k1)) {
        std::printf("error unknown key %s\n", arg);
        continue;
      }
      p[0] = static_cast<unsigned char>(k0);
      p[1] = static_cast<unsigned char>(k1);
      if (c != "up") {
        p[3] = 1;
        Send(p);
      }
      if (c != "down") {
        p[3] = 0;
        Send(p);
      }
    } else if (c == "wheel") {
      int steps = std::atoi(arg);
      for (int i = 0; i < std::abs(steps); ++i) {
        const unsigned char w[4] = {0x87, 0x01, static_cast<unsigned char>(steps < 0 ? 0xFF : 0x00), 0};
        Send(w);
      }
    } else if (c == "axis" || c == "inc") {
      const unsigned char s[4] = {0x86, static_cast<unsigned char>(c == "axis" ? 0x07 : 0x08), 0,
                                  static_cast<unsigned char>(std::atoi(arg))};
      Send(s);
    } else if (c == "raw") {
      unsigned b[4];
      if (std::sscanf(arg, "%x %x %x %x", &b[0], &b[1], &b[2], &b[3]) == 4) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(b[i]);
        Send(p);
      }
    } else {
      std::printf("error unknown command %s\n", cmd);
    }
    std::printf("ok %s\n", cmd);
    std::fflush(stdout);
  }
  CloseHandle(g_port);
  return 0;
}
