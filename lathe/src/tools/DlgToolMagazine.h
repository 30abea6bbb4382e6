// The tool magazine dialog: the magazine's tools (add, delete, modify), the turret's stations
// (mount, remove, make ready) and the tool editor. Every record lives in the controller core;
// the dialog shows it and calls the core. The rules of the editor are in ToolEditor.
#pragma once
#include <afx.h>

#include <map>
#include <string>
#include <vector>

#include <controllor_records.h>

#include "tools/ToolEditor.h"
#include "tools/ToolMagazineRes.h"

class CDlgToolMagazine : public CDialog {
 public:
  CDlgToolMagazine();
  ~CDlgToolMagazine() override;
  enum { IDD = IDD_TOOLMAGAZINE };

  // Modeless, a popup owned by `owner`.
  BOOL Create(CWnd* owner);

  void RefreshLists(bool insert);
  void MarkReadyStation(int station);
  void RefreshTurret();
  void RefreshStation(bool insert, int station);

  void ApplyToolType(int type);
  void FillAngleList(int type);
  void ReadToolDefaults(int type, ToolRecord* record);
  void ShowTool(int index);
  void ReadEditor(ToolRecord* record);
  tooled::EditorTexts EditorNow() const;  // the texts and choices the editor shows
  void ShowInsertPicture(int entry, int type);

  // The mount menu (ids ID_TM_MOUNT_FIRST + station), built for the moment.
  HMENU BuildMountMenu() const;

  int SelectedTool() const { return m_nSelectedTool; }
  int SelectedStation() const { return m_nSelectedStation; }
  int MarkedStation() const { return m_nMarkedStation; }
  int StationCount() const { return m_nStations; }
  bool InsertPictureShown() const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnToolClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnToolRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnStationClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnStationRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTypeChanged();
  afx_msg void OnAngleChanged();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnModify();
  afx_msg void OnMount();
  afx_msg void OnReady();
  afx_msg void OnRemove();
  afx_msg void OnRemoveAll();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildColumns();
  void BuildImages();
  void FillTypeBox();
  void ReplaceCaptions();
  void SetLabels(int type);
  void ShowRecord(const ToolRecord& r);
  void SetPictureGroup(int type, int entry);
  void WriteToolRow(int index, const ToolRecord& r, bool insert);
  void WidenColumnFor(int column, const std::wstring& text);
  void MountOn(int station);
  // Says which entry the tool cannot take (and puts the caret there); true when one is found.
  bool EditorRefused();
  std::vector<int> ToolNumbers() const;  // of every magazine tool, by index
  void ShowMenuAt(HMENU menu, CPoint screen);
  int SelectedType() const;
  int ComboExFind(int id, const std::wstring& text) const;
  std::wstring ItemText(int id) const;
  void SetItemText(int id, const std::wstring& text);
  std::wstring ProgFile(const wchar_t* name) const;
  const tooled::AngleSection& AngleSectionOf(int type);
  void SetStationImage(int row, int image);  // 0 ready, 1 any other station

  CListCtrl m_toolList;
  CListCtrl m_turretList;
  int m_nStations = 0;
  int m_nSelectedTool = -1;
  int m_nSelectedStation = -1;
  int m_nMarkedStation = -1;
  int m_nCurrentType = 0;
  tooled::PictureGroup m_group = tooled::PictureGroup::kNone;
  std::vector<std::wstring> m_angleNames;  // entry names of type 0's angle section that have pictures
  std::vector<std::wstring> m_drillNames;  // the same of type 4's
  tooled::ToolList m_list;                       // ToolList.ini as read at start
  std::map<int, tooled::AngleSection> m_angles;  // angle sections by tool type, read once each
  CImageList m_stationImages, m_typeImages;
  CImageList m_groupImages[4];  // plain, inner, drill, neutral
  HBITMAP m_hDirLeft = nullptr, m_hDirRight = nullptr, m_hPicture = nullptr;
};
