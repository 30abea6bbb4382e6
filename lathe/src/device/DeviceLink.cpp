/*
 * Carries panel traffic both ways over the serial port. ListenThread reads bytes, joins them into
 * packets and gives each to HandleDevicePacket, which calls the core's motion functions or the
 * owner; lamps go the other way, from the plug-in callback through ReportLamp to the port.
 * m_tableLock guards the key table and m_stateLock the link state. The two are never held
 * together, and neither is held while the owner or the core's motion functions are called or the
 * port is written.
 */
#include "device/DeviceLink.h"

#include <process.h>

#include <controllor.h>

// Lets the static lamp callback, which gets no object pointer, find the link.
CDeviceLink* CDeviceLink::s_pLink = nullptr;

namespace {

// The path is captured by value because the reader may outlive the argument. A failed read gives
// an empty string.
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
  // Closing waits for the listen thread to end, so it cannot use members that are being destroyed.
  Close();
  // A link created later may have taken the pointer over; it must not be cleared then.
  if (s_pLink == this) s_pLink = nullptr;
}

void CDeviceLink::Start(const device::ComSettings& s) {
  // Echo set and settings are filled before the thread starts and not written afterwards by it, so
  // it reads them without a lock of their own.
  m_echo = s.echo;
  m_settings = s;
  bool ok = m_port.InitPort(s.port, s.baud, s.dataBits);
  OutputDebugStringA(ok ? "initPort succeeded !\n" : "initPort failed !\n");
  if (!ok) {
    // A pendant plugged in later is served: the thread tries the port again.
    m_port.ClosePort();
    m_state.StartClosed(GetTickCount64());
  }
  if (m_port.HasListenThread()) return;
  HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDeviceLink::ListenThread, this, 0, nullptr));
  if (h && SetThreadPriority(h, THREAD_PRIORITY_ABOVE_NORMAL)) {
    OutputDebugStringA("OpenListenThread succeeded !\n");
  } else {
    OutputDebugStringA("OpenListenThread failed !\n");
  }
  // Kept even when raising the priority failed: the thread runs all the same, and Close has to
  // wait for it.
  if (h) m_port.SetListenThread(h);
}

void CDeviceLink::Close() { m_port.Close(); }

void CDeviceLink::LoadDeviceTable(int panel, uint8_t subSysId, const std::wstring& pluginFile) {
  LoadDeviceTable(CoreReader(device::KeyTableFileName(pluginFile, subSysId, panel)));
}

void CDeviceLink::LoadDeviceTable(const device::Reader& read) {
  // Loaded aside and outside the lock, so a failed load leaves the old table whole and the listen
  // thread waits only for the move.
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
  // A packet the table gives no meaning to stops here and does not count as an answer from the
  // pendant.
  if (a.kind == device::Action::kNone) return;
  device::LinkState::Heard heard;
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    heard = m_state.Hear(GetTickCount64());
    // Remembered so that the key can be released if the link is lost while it is held.
    if (a.kind == device::Action::kKey) m_state.NoteKey(p, a.keyCode);
  }
  // Lamps and notices go out before the packet's own action.
  Act(heard);
  switch (a.kind) {
    case device::Action::kJog:
      if (m_motion.jog) m_motion.jog(a.value);
      break;
    case device::Action::kSelectAxis:
      if (m_motion.selectAxis) m_motion.selectAxis(a.value);
      m_pOwner->SelectorTurned(true, a.value);
      break;
    case device::Action::kSelectIncrement:
      if (m_motion.selectIncrement) m_motion.selectIncrement(a.value);
      m_pOwner->SelectorTurned(false, a.value);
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
  // std::mutex is not recursive: the lock must end with this call, because the same Feed also
  // calls HandleDevicePacket, which takes it again.
  std::lock_guard<std::mutex> g(m_tableLock);
  return device::IsPacketStart(m_keys, b0, b1);
}

void CDeviceLink::Act(const device::LinkState::Heard& h) {
  if (h.sendLamps) SendAllLamps();
  if (!m_pOwner) return;
  if (h.portOpen) m_pOwner->DeviceLinkChanged(PendantNotice::PortOpen);
  if (h.back) m_pOwner->DeviceLinkChanged(PendantNotice::Answered);
}

void CDeviceLink::SendAllLamps() {
  std::vector<device::LinkState::Lamp> lamps;
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    // Works on a copy, so lamps can still be noted while the slow writes go on. A lamp without a
    // row in the current table is skipped.
    lamps = m_state.Lamps();
  }
  for (const auto& l : lamps) {
    std::optional<device::Packet> p;
    {
      std::lock_guard<std::mutex> g(m_tableLock);
      p = device::LampPacket(m_keys, l.code, l.data, l.on);
    }
    if (p) WritePacket(*p);
  }
}

void CDeviceLink::ForgetLamps() {
  std::lock_guard<std::mutex> g(m_stateLock);
  m_state.ForgetLamps();
}

void CDeviceLink::Lose(bool portClosed) {
  bool told = false;
  std::vector<device::LinkState::HeldKey> held;
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    held = m_state.Lose(GetTickCount64(), portClosed, told);
  }
  Release(held, told);
}

// Sends state 0 for each key through the same call a real packet uses. The keys are released
// whether or not `told` is set; that flag only decides about the notice.
void CDeviceLink::Release(const std::vector<device::LinkState::HeldKey>& held, bool told) {
  // As the pendant's own key-up would: the jog or spindle jog it held stops now.
  for (const auto& k : held) {
    uint8_t b0 = k.b0, code = k.keyCode, b2 = k.b2, up = 0;
    if (m_pOwner) m_pOwner->PassKeyToPlugin(&b0, &code, &b2, &up);
  }
  if (told) {
    OutputDebugStringA("device link lost\n");
    if (m_pOwner) m_pOwner->DeviceLinkChanged(PendantNotice::Lost);
  }
}

void CDeviceLink::TryReopen() {
  // One time value serves both RetryDue and Tried. The port is opened between them with the state
  // lock free, so a lamp reported meanwhile can still be noted.
  const uint64_t now = GetTickCount64();
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    if (!m_state.RetryDue(now)) return;
  }
  const bool ok = m_port.Reopen(m_settings.port, m_settings.baud, m_settings.dataBits);
  device::LinkState::Heard opened;
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    opened = m_state.Tried(now, ok);
  }
  if (ok) OutputDebugStringA("device link port open again\n");
  Act(opened);
}

void CDeviceLink::CheckModemLines() {
  bool up = false;
  // A port without modem lines ends here; its loss shows only as a broken read.
  if (!m_port.ModemLines(up)) return;
  std::vector<device::LinkState::HeldKey> release;
  bool lost = false;
  device::LinkState::Heard heard;
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    heard = m_state.Lines(up, GetTickCount64(), release, lost);
  }
  // Held keys are released before Act sends lamps or notices.
  Release(release, lost);
  Act(heard);
}

void CDeviceLink::ReportLamp(uint8_t lampCode, uint8_t data, uint8_t on) {
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    // Noted first, so the state is kept for a later resend even when the table has no row or the
    // port is closed.
    m_state.NoteLamp(lampCode, data, on);
  }
  std::optional<device::Packet> p;
  {
    std::lock_guard<std::mutex> g(m_tableLock);
    p = device::LampPacket(m_keys, lampCode, data, on);
  }
  if (p) WritePacket(*p);
}

void CDeviceLink::WritePacket(const device::Packet& p) {
  DWORD n = static_cast<DWORD>(p.size());
  // The result is not used: a packet that fails is not repeated here, and SendAllLamps sends the
  // kept states when the link state asks for it.
  m_port.Write(p.data(), n);
}

void CDeviceLink::DeviceLampCallBack(uint8_t* code, uint8_t*, uint8_t* data, uint8_t* on) {
  // Read once, so the check and the call use the same pointer. Missing data or on values count as
  // 0.
  CDeviceLink* link = s_pLink;
  if (!link || !code || !link->m_bEnabled) return;
  link->ReportLamp(*code, data ? *data : 0, on ? *on : 0);
}

// Loops until Close is called, which it learns from WaitStop while the port is closed and from
// kStopped while it is open. A broken port does not end it.
unsigned __stdcall CDeviceLink::ListenThread(void* arg) {
  auto* self = static_cast<CDeviceLink*>(arg);
  device::Reassembler assembler;
  uint8_t buf[64];
  // Counts empty reads that came back in under 5 ms; the first three pass, and from the fourth on
  // each is followed by a 10 ms sleep. Only received bytes set it back to 0.
  int quick = 0;
  for (;;) {
    if (!self->m_port.IsOpen()) {
      if (self->m_port.WaitStop(100)) break;
      // Called about every 100 ms, but RetryDue decides whether an attempt is really made.
      self->TryReopen();
      continue;
    }
    DWORD t0 = GetTickCount();
    int n = self->m_port.Read(buf, sizeof buf);
    if (n == CComPort::kStopped) break;
    if (n == CComPort::kBroken) {
      self->m_port.ClosePort();
      self->Lose(true);
      // Drops a half-received packet, so its bytes are not joined to those that arrive after the
      // port reopens.
      assembler = device::Reassembler();
      continue;
    }
    // Done after time-outs too, so a pendant that is switched off is noticed even when it sends
    // nothing.
    self->CheckModemLines();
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
