#include "device/DeviceLink.h"

#include <process.h>

#include <controllor.h>

CDeviceLink* CDeviceLink::s_pLink = nullptr;

namespace {

device::Reader CoreReader(const std::wstring& relPath) {
  return [relPath](const wchar_t* section, const wchar_t* key) {
    wchar_t buf[128] = {};
    if (!conSysReadConfig(relPath.c_str(), section, key, buf, 128)) return std::wstring();
    return std::wstring(buf);
  };
}

DeviceMotion CoreMotion() {
  DeviceMotion m;
  m.jog = conOnJogAxisByHnd;
  m.selectAxis = conOnSelAxis;
  m.selectIncrement = conOnSelIncRate;
  return m;
}

}  // namespace

CDeviceLink::CDeviceLink(IDeviceLinkOwner* owner)
    : CDeviceLink(owner, CoreReader(L"\\com\\com.ini"), CoreMotion()) {}

CDeviceLink::CDeviceLink(IDeviceLinkOwner* owner, const device::Reader& read, DeviceMotion motion)
    : m_pOwner(owner), m_motion(motion) {
  s_pLink = this;
  device::ComSettings s = device::ReadComSettings(read);
  m_bEnabled = s.enabled;
  if (m_bEnabled) Start(s);
}

CDeviceLink::~CDeviceLink() {
  Close();
  if (s_pLink == this) s_pLink = nullptr;
}

void CDeviceLink::Start(const device::ComSettings& s) {
  m_echo = s.echo;
  bool ok = m_port.InitPort(s.port, s.baud, s.dataBits);
  OutputDebugStringA(ok ? "initPort succeeded !\n" : "initPort failed !\n");
  // A port that did not open could serve nothing: no thread waits on it.
  if (!ok || m_port.HasListenThread()) return;
  HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDeviceLink::ListenThread, this, 0, nullptr));
  if (h && SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL)) {
    OutputDebugStringA("OpenListenThread succeeded !\n");
  } else {
    OutputDebugStringA("OpenListenThread failed !\n");
  }
  if (h) m_port.SetListenThread(h);
}

void CDeviceLink::Close() { m_port.Close(); }

void CDeviceLink::LoadDeviceTable(int panel, uint8_t subSysId, const std::wstring& pluginFile) {
  LoadDeviceTable(CoreReader(device::KeyTableFileName(pluginFile, subSysId, panel)));
}

void CDeviceLink::LoadDeviceTable(const device::Reader& read) {
  device::KeyTable fresh;
  if (!fresh.Load(read)) return;
  std::lock_guard<std::mutex> g(m_tableLock);
  m_keys = std::move(fresh);
}

void CDeviceLink::HandleDevicePacket(const device::Packet& p) {
  if (!m_pOwner || !m_pOwner->IsSceneLoaded()) return;
  device::Action a;
  {
    std::lock_guard<std::mutex> g(m_tableLock);
    a = device::Decode(p, m_keys, m_echo);
  }
  switch (a.kind) {
    case device::Action::kJog:
      if (m_motion.jog) m_motion.jog(a.value);
      break;
    case device::Action::kSelectAxis:
      if (m_motion.selectAxis) m_motion.selectAxis(a.value);
      break;
    case device::Action::kSelectIncrement:
      if (m_motion.selectIncrement) m_motion.selectIncrement(a.value);
      break;
    case device::Action::kKey: {
      if (a.echo) WritePacket(device::EchoPacket(p[1]));
      // The table lock is released: the plug-in may report a lamp from inside this call.
      uint8_t b0 = p[0], code = a.keyCode, b2 = p[2], state = p[3];
      m_pOwner->PassKeyToPlugin(&b0, &code, &b2, &state);
      break;
    }
    case device::Action::kNone:
      break;
  }
}

bool CDeviceLink::IsPacketStart(uint8_t b0, uint8_t b1) {
  std::lock_guard<std::mutex> g(m_tableLock);
  return device::IsPacketStart(m_keys, b0, b1);
}

void CDeviceLink::ReportLamp(uint8_t lampCode, uint8_t data, uint8_t on) {
  std::optional<device::Packet> p;
  {
    std::lock_guard<std::mutex> g(m_tableLock);
    p = device::LampPacket(m_keys, lampCode, data, on);
  }
  if (p) WritePacket(*p);
}

void CDeviceLink::WritePacket(const device::Packet& p) {
  DWORD n = static_cast<DWORD>(p.size());
  m_port.Write(p.data(), n);
}

void CDeviceLink::DeviceLampCallBack(uint8_t* code, uint8_t*, uint8_t* data, uint8_t* on) {
  CDeviceLink* link = s_pLink;
  if (!link || !code || !link->m_bEnabled) return;
  link->ReportLamp(*code, data ? *data : 0, on ? *on : 0);
}

unsigned __stdcall CDeviceLink::ListenThread(void* arg) {
  auto* self = static_cast<CDeviceLink*>(arg);
  device::Reassembler assembler;
  uint8_t buf[64];
  int quick = 0;
  for (;;) {
    DWORD t0 = GetTickCount();
    int n = self->m_port.Read(buf, sizeof buf);
    if (n < 0) break;
    if (n == 0) {
      // A driver that returns at once without waiting must not make this loop spin.
      if (GetTickCount() - t0 < 5 && ++quick > 3) Sleep(10);
      continue;
    }
    quick = 0;
    assembler.Feed(
        buf, static_cast<size_t>(n), GetTickCount64(), [self](const device::Packet& p) { self->HandleDevicePacket(p); },
        [self](uint8_t b0, uint8_t b1) { return self->IsPacketStart(b0, b1); });
  }
  return 0;
}
