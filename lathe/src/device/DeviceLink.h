// The link to a hardware operator panel on a serial port: com\com.ini, the device key table of
// the current panel, a listen thread that turns the device's packets into handwheel and selector
// calls of the controller core and into panel key codes for the plug-in, and lamp packets back.
// A port that fails (or never opened) is tried again by the listen thread twice a second;
// what the link keeps meanwhile, and when it releases keys and resends lamps, is LinkState's.
#pragma once
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device/ComPort.h"
#include "device/DeviceProtocol.h"

// What the trainee is told of the pendant.
enum class PendantNotice : int {
  Lost = 0,      // the port failed or the pendant's lines dropped: its held keys were released
  Answered = 1,  // a packet came from the pendant
  PortOpen = 2,  // the port opened again; every lamp was sent, the pendant has not answered yet
};

// What the link needs of its host pane.
class IDeviceLinkOwner {
 public:
  virtual ~IDeviceLinkOwner() = default;
  // The scene has finished loading; until then packets are dropped, not queued.
  virtual bool IsSceneLoaded() const = 0;
  // Hands a key to the current plug-in's sysVMC2PC. Called on the listen thread; the owner
  // keeps the plug-in from being unloaded during the call.
  virtual void PassKeyToPlugin(const uint8_t* b0, const uint8_t* keyCode, const uint8_t* b2,
                               const uint8_t* state) = 0;
  // Called on the listen thread: the owner tells the trainee without blocking it.
  virtual void DeviceLinkChanged(PendantNotice notice) = 0;
  // The pendant turned its axis (true) or increment selector to `angle` (listen thread); the
  // core has it already, an on-screen picture of the selector may follow.
  virtual void SelectorTurned(bool /*axis*/, float /*angle*/) {}
};

// The controller core's handwheel and selector calls, replaceable in tests.
struct DeviceMotion {
  void (*jog)(float angle) = nullptr;
  void (*selectAxis)(float angle) = nullptr;
  void (*selectIncrement)(float angle) = nullptr;
};

class CDeviceLink {
 public:
  // Reads com.ini through `read` and, when ENABLECOM is 1, opens the port and starts listening.
  CDeviceLink(IDeviceLinkOwner* owner, const device::Reader& read, DeviceMotion motion);
  // Reads com\com.ini of the program folder through the controller core.
  explicit CDeviceLink(IDeviceLinkOwner* owner);
  ~CDeviceLink();
  CDeviceLink(const CDeviceLink&) = delete;
  CDeviceLink& operator=(const CDeviceLink&) = delete;

  bool IsEnabled() const { return m_bEnabled; }
  // The listen thread runs (also while it waits for a missing port to come back).
  bool IsListening() const { return m_port.HasListenThread(); }
  bool IsPortOpen() const { return m_port.IsOpen(); }

  // Loads com\keyboard_<plug-in>_<SubSysID>_<panel>.ini; a missing file or COUNT 0 keeps the
  // table in force.
  void LoadDeviceTable(int panel, uint8_t subSysId, const std::wstring& pluginFile);
  void LoadDeviceTable(const device::Reader& read);

  // Decodes one packet from the device (the listen thread calls this for each whole packet).
  void HandleDevicePacket(const device::Packet& p);
  // Sends a lamp packet for a panel lamp code when the table has a row for it; the lamp's state
  // is kept for a pendant that answers later.
  void ReportLamp(uint8_t lampCode, uint8_t data, uint8_t on);
  // A panel was started: the lamps kept are no longer what the screen shows.
  void ForgetLamps();

  // Stops listening and closes the port (the pane does this when it is destroyed).
  void Close();

  // The plug-ins' lamp callback; reaches the one link of the process.
  static void DeviceLampCallBack(uint8_t* code, uint8_t* reserved, uint8_t* data, uint8_t* on);

 private:
  void Start(const device::ComSettings& s);
  void WritePacket(const device::Packet& p);
  // Passes a release for every key the pendant held and tells the owner (once per loss).
  void Lose(bool portClosed);
  void Release(const std::vector<device::LinkState::HeldKey>& held, bool told);
  void TryReopen();
  void CheckModemLines();
  void Act(const device::LinkState::Heard& h);
  void SendAllLamps();
  bool IsPacketStart(uint8_t b0, uint8_t b1);
  static unsigned __stdcall ListenThread(void* self);

  bool m_bEnabled = false;
  IDeviceLinkOwner* m_pOwner;
  DeviceMotion m_motion;
  CComPort m_port;
  std::mutex m_tableLock;  // the UI thread rebuilds the tables while the listen thread reads them
  device::KeyTable m_keys;
  std::set<uint8_t> m_echo;
  device::ComSettings m_settings;
  std::mutex m_stateLock;  // the listen thread and every lamp reporter
  device::LinkState m_state;
  static CDeviceLink* s_pLink;
};
