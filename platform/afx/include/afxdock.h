// Docking: CBasePane, CPane, CDockablePane, the floating mini frame CPaneFrameWnd and
// CDockingManager.
//
// What they do:
// - A CDockablePane docked to its frame sits along the frame's edge (right, left, top or bottom,
//   from CBRS_ALIGN_* of its style or of DockPane/DockToFrameWindow), below the ribbon and above
//   the status bar, with a caption strip (the "gripper": caption text and a close button that
//   hides the pane) and a splitter edge the user drags to change its width. The pane's client area
//   excludes the caption, so children laid out in OnSize fill the work area.
// - FloatPane(rect) moves the pane into a CPaneFrameWnd: a tool window owned by the main frame,
//   placed at `rect` in screen coordinates (any monitor), whose client area is exactly the pane.
//   The user can drag it; when the mouse is released with the window over the frame's right (or
//   the pane's own) docking edge, or when the caption is double-clicked, the pane docks back.
//   Dragging a docked pane's caption away from the edge floats it where it is dropped.
// - CanFloat()/CanAutoHide() are asked before a pane floats (programmatically or by the user);
//   OnAfterDock runs at the end of every dock, OnAfterFloat at the end of every float.
// - ShowPane shows or hides the pane (and its mini frame when floating) and re-lays the frame.
// What they do not do:
// - No smart-docking markers, no docking into other panes or tab groups, no dock rows with
//   several panes side by side (panes on one edge are stacked in creation order), no auto-hide
//   (panes never slide out), no pane state saved in the registry.
#pragma once

#include "afxwnd.h"

class CFrameWnd;
class CPaneFrameWnd;
struct CCreateContext;

#ifndef CBRS_ALIGN_LEFT
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_NOALIGN 0x00000000L
#define CBRS_ALL 0x0040FFFFL
#endif
#ifndef AFX_CBRS_FLOAT
#define AFX_CBRS_FLOAT 0x1
#define AFX_CBRS_AUTOHIDE 0x2
#define AFX_CBRS_RESIZE 0x4
#define AFX_CBRS_CLOSE 0x8
#define AFX_CBRS_AUTO_ROLLUP 0x10
#define AFX_CBRS_REGULAR_TABS 0x20
#define AFX_CBRS_OUTLOOK_TABS 0x40
#define AFX_DEFAULT_DOCKING_PANE_STYLE (AFX_CBRS_FLOAT | AFX_CBRS_CLOSE | AFX_CBRS_RESIZE | AFX_CBRS_AUTOHIDE)
#define AFX_DEFAULT_PANE_STYLE (AFX_CBRS_FLOAT | AFX_CBRS_CLOSE | AFX_CBRS_RESIZE)
#endif

enum AFX_DOCK_METHOD { DM_UNKNOWN, DM_MOUSE, DM_DBL_CLICK, DM_SHOW, DM_RECT, DM_STANDARD };
enum AFX_DOCK_TYPE { DT_UNDEFINED = 0, DT_IMMEDIATE = 1, DT_STANDARD = 2, DT_SMART = 0x80 };
enum AFX_SMARTDOCK_THEME { AFX_SDT_DEFAULT = 0, AFX_SDT_VS2005 = 1, AFX_SDT_VS2008 = 2 };
#ifndef DT_DOCK_LAST
#define DT_DOCK_FIRST 0x1
#define DT_DOCK_LAST 0x2
#endif

class CBasePane : public CWnd {
  DECLARE_DYNAMIC(CBasePane)
 public:
  CBasePane();
  ~CBasePane() override;

  // Size the frame should give the pane on its edge (the other dimension is stretched).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  DWORD GetCurrentAlignment() const { return m_dwAlignment; }
  void SetCurrentAlignment(DWORD dwAlignment) { m_dwAlignment = dwAlignment & CBRS_ALIGN_ANY; }
  virtual BOOL IsVisible() const;
  virtual BOOL IsDocked() const { return TRUE; }
  virtual BOOL IsFloating() const { return FALSE; }
  // Panes placed before dockable panes (ribbon, status bar) take the full frame width.
  virtual BOOL IsFullWidthBar() const { return FALSE; }
  DWORD GetPaneStyle() const { return m_dwBarStyle; }
  void SetPaneStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
  DWORD GetControlBarStyle() const { return m_dwControlBarStyle; }
  void SetControlBarStyle(DWORD dwNewStyle) { m_dwControlBarStyle = dwNewStyle; }
  CFrameWnd* GetDockSiteFrameWnd() const { return m_pDockSite; }
  virtual void EnableDocking(DWORD dwAlignment) { m_dwEnabledAlignment = dwAlignment & CBRS_ALIGN_ANY; }
  DWORD GetEnabledAlignment() const { return m_dwEnabledAlignment; }
  // Refreshes the enabled/checked state of the pane's command elements (ribbon, status bar).
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    (void)pTarget;
    (void)bDisableIfNoHndler;
  }

 protected:
  friend class CFrameWnd;
  void AttachToFrame(CWnd* pParent);
  void DetachFromFrame();
  void RelayoutFrame();
  CFrameWnd* m_pDockSite = nullptr;
  DWORD m_dwAlignment = 0;
  DWORD m_dwEnabledAlignment = 0;
  DWORD m_dwBarStyle = 0;
  DWORD m_dwControlBarStyle = 0;
};

class CPane : public CBasePane {
  DECLARE_DYNAMIC(CPane)
 public:
  CPane();
  virtual BOOL CanFloat() const;
  virtual BOOL CanAutoHide() const { return FALSE; }
  virtual void OnAfterDock(CBasePane*, LPCRECT, AFX_DOCK_METHOD) {}
  virtual void OnAfterFloat() {}
  void SetMinSize(const CSize& size) { m_sizeMin = size; }
  void GetMinSize(CSize& size) const { size = m_sizeMin; }
  CSize m_sizeMin{0, 0};
};

class CDockablePane : public CPane {
  DECLARE_DYNAMIC(CDockablePane)
 public:
  CDockablePane();
  ~CDockablePane() override;

  virtual BOOL Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper,
                      UINT nID, DWORD dwStyle, DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                      DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE,
                      CCreateContext* pContext = nullptr);
  virtual void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);
  virtual BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true);
  virtual BOOL DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect = nullptr, DWORD dwDockFlags = DT_DOCK_LAST,
                                 CBasePane* pRelativeBar = nullptr, int nRelativeIndex = -1,
                                 BOOL bOuterEdge = FALSE);
  BOOL CanAutoHide() const override;
  BOOL IsVisible() const override;
  BOOL IsDocked() const override { return !m_bFloating; }
  BOOL IsFloating() const override { return m_bFloating; }
  BOOL IsAutoHideMode() const { return FALSE; }
  BOOL IsHideInAutoHideMode() const { return FALSE; }
  CPaneFrameWnd* GetParentMiniFrame() const { return m_pMiniFrame; }
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  BOOL HasGripper() const { return m_bHasGripper; }
  int GetCaptionHeight() const;
  // The size the pane takes when docked (its width on a side edge, its height on top/bottom).
  CSize GetDockedSize() const { return m_sizeDocked; }
  // Is a screen point over the frame's docking zone for this pane (used while dragging)?
  BOOL IsOverDockZone(CPoint ptScreen) const;

 protected:
  friend class CPaneFrameWnd;
  friend class CFrameWnd;
  void DockBack(AFX_DOCK_METHOD method);
  void PaintNonClient();
  int GetSplitterWidth() const;
  CRect GetCaptionRectWindow() const;  // window coordinates
  CRect GetCloseButtonRectWindow() const;
  CRect GetSplitterRectWindow() const;
  void TrackSplitter(CPoint ptScreen);
  void TrackCaptionDrag(CPoint ptScreen);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

  BOOL m_bHasGripper = TRUE;
  BOOL m_bFloating = FALSE;
  CPaneFrameWnd* m_pMiniFrame = nullptr;
  CSize m_sizeDocked{200, 200};
  DWORD m_dwDockAlignment = CBRS_ALIGN_RIGHT;
  BOOL m_bShownWanted = FALSE;
  BOOL m_bCloseHot = FALSE;
};

// The floating tool window that holds one floating pane.
class CPaneFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CPaneFrameWnd)
 public:
  CPaneFrameWnd();
  BOOL Create(CDockablePane* pPane, const CRect& rectScreen, CWnd* pOwner);
  CDockablePane* GetPane() const { return m_pPane; }

 protected:
  friend class CDockablePane;
  friend class CFrameWnd;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  CDockablePane* m_pPane = nullptr;
  BOOL m_bMoved = FALSE;
};

// The frame's docking manager. Smart docking markers are not drawn; the mode is kept so callers
// can ask for it back.
class CDockingManager : public CObject {
 public:
  explicit CDockingManager(CFrameWnd* pFrame = nullptr) : m_pFrame(pFrame) {}
  static void SetDockingMode(AFX_DOCK_TYPE dockMode, AFX_SMARTDOCK_THEME theme = AFX_SDT_DEFAULT);
  static AFX_DOCK_TYPE GetDockingMode() { return m_dockModeGlobal; }
  static AFX_SMARTDOCK_THEME GetSmartDockingTheme() { return m_smartDockTheme; }
  CFrameWnd* GetDockSiteFrameWnd() const { return m_pFrame; }
  void DockPane(CBasePane* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void AdjustDockingLayout();

 private:
  CFrameWnd* m_pFrame;
  static AFX_DOCK_TYPE m_dockModeGlobal;
  static AFX_SMARTDOCK_THEME m_smartDockTheme;
};
