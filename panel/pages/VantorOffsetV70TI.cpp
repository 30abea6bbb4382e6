/*
 * Adds recorded machine positions to the tool view and maps the side keys to the two views. Record
 * stores an axis position and opens its prompt, after which the inherited IN handling computes the
 * offset from m_dRecordedX or m_dRecordedZ. The two recorded flags drive the key labels, the
 * frozen position pane and the status text, so each change to them is followed by
 * ShowRecordedCoords and UpdateSoftKeys.
 */
#include "VantorOffsetV70TI.h"

#include <cwchar>

#include "VantorStatus.h"
#include "VantorV70BSys.h"
#include "controllor.h"

IMPLEMENT_DYNAMIC(CVantorOffsetV70TI, CVantorOffsetV70C)

CVantorOffsetV70TI::CVantorOffsetV70TI() = default;

// A record opens the prompt of its axis at once: the value measured there is typed and IN sets
// the offset from it (an open prompt of another kind gives way).
void CVantorOffsetV70TI::Record(bool x) {
  bool& recorded = x ? m_bXRecorded : m_bZRecorded;
  if (recorded) {
    // Cancelled: the value stays for the next record to replace.
    recorded = false;
    if (m_nInputKind == kRecorded) {
      ClosePopup();
      m_nInputKind = kNoKind;
    }
  } else {
    double position = 0.0;
    conGetMacPos(x ? 0 : 2, 0.0, &position);
    (x ? m_dRecordedX : m_dRecordedZ) = position;
    recorded = true;
    // OpenPrompt closes only a prompt of another kind. X and Z records share one kind, so the old
    // prompt is closed here to let the new axis letter replace it.
    if (m_nInputKind == kRecorded) ClosePopup();
    OpenPrompt(kRecorded, x ? L"X" : L"Z");
  }
  ShowRecordedCoords();
}

void CVantorOffsetV70TI::OnSoftKey(const int& n) {
  // Keys 1 and 2 work alike in both views; 3 and 4 record X and Z in the tool view but clear or
  // measure work offsets in the other.
  const bool tool = m_nView == kToolView;
  switch (n) {
    case 1: OpenPrompt(kMeasure, L"输入测量值"); break;
    case 2: OpenPrompt(kIncremental, L"输入"); break;
    case 3:
      if (tool) Record(true);
      else ClearAllWorkCoords();
      break;
    case 4:
      if (tool) Record(false);
      else TakeMachinePosition();
      break;
    case 5:
      if (!tool) break;
      m_bXRecorded = m_bZRecorded = false;
      m_dRecordedX = m_dRecordedZ = 0.0;
      if (m_nInputKind == kRecorded) {
        ClosePopup();
        m_nInputKind = kNoKind;
      }
      ShowRecordedCoords();
      break;
    default: break;
  }
  UpdateSoftKeys();
}

void CVantorOffsetV70TI::ShowRecordedCoords() {
  CVantorV70BSys* panel = m_pOwner;
  if (!panel) return;
  CVantorSubPos& pane = panel->m_subPosPage;
  // The pane stays frozen while at least one axis is recorded, so dropping X alone keeps Z's value
  // on display.
  pane.m_bFreeze = m_bXRecorded || m_bZRecorded;
  auto value = [](double v) {
    wchar_t text[32];
    swprintf(text, 32, L"%0.3lf", v);
    return std::wstring(text);
  };
  const wchar_t* status = L"";
  if (m_bXRecorded || m_bZRecorded) {
    // With both axes recorded the status text names X only; the pane shows both values.
    status = m_bXRecorded ? L"当前X坐标已被记录" : L"当前Z坐标已被记录";
    pane.SetAbsoluteCell(0, 0, L"[记录坐标]");
    pane.SetAbsoluteCell(1, 0, m_bXRecorded ? L"X" : L"");
    pane.SetAbsoluteCell(1, 1, m_bXRecorded ? value(m_dRecordedX).c_str() : L"");
    pane.SetAbsoluteCell(3, 0, m_bZRecorded ? L"Z" : L"");
    pane.SetAbsoluteCell(3, 1, m_bZRecorded ? value(m_dRecordedZ).c_str() : L"");
  } else {
    pane.SetAbsoluteCell(0, 0, L"[绝对坐标]");
    pane.SetAbsoluteCell(1, 0, L"X");
    pane.SetAbsoluteCell(3, 0, L"Z");
    conSetPosDisplayMode(1);
  }
  const int cell = 0;
  if (panel->m_pStatusPage) panel->m_pStatusPage->SetCellText(CString(status), cell);
}

void CVantorOffsetV70TI::UpdateSoftKeys() {
  CVantorV70BSys* panel = m_pOwner;
  if (!panel) return;
  const bool no = false, yes = true;
  const bool tool = m_nView == kToolView;
  const wchar_t* side[8] = {L"测量输入", L"+输入", L"", L"", L"", L"", L"", L""};
  if (tool) {
    side[2] = m_bXRecorded ? L"取消记录X坐标" : L"记录X坐标";
    side[3] = m_bZRecorded ? L"取消记录Z坐标" : L"记录Z坐标";
    side[4] = L"取消全部记录";
  } else {
    side[2] = L"全部清零";
    side[3] = L"录入机床坐标";
  }
  for (int i = 0; i < 8; ++i) {
    // Side label i belongs to key i + 1 in OnSoftKey, so index 2 is key 3.
    const bool active = !tool && (i == 0 || i == 2);
    panel->SetSideKeyLabel(i, side[i], active ? &yes : &no, &no);
  }
  static const wchar_t* const kSoft[6] = {L"刀偏设置", L"", L"坐标系", L"", L"", L""};
  for (int i = 0; i < 6; ++i) {
    const bool selected = tool ? i == 0 : i == 2;
    panel->SetSoftKeyLabel(i, kSoft[i], &no, selected ? &yes : &no);
  }
}
