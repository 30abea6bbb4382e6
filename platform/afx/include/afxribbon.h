// Ribbon bar, ribbon status bar, toolbar image strips, visual managers, the context-menu manager
// and tooltip parameters.
//
// What they do:
// - CMFCRibbonBar is a strip across the top of its frame, drawn by us in the colours of the
//   visual manager: the round application button on the left (its image; clicking it opens the
//   main category's items as a menu), and the tab-row elements added with AddToTabs on the right
//   (buttons with an optional drop-down menu taken from an HMENU, split buttons whose left part
//   runs the button's own command, icon buttons such as a help button at the far right). Hover
//   and pressed states are drawn; tooltips show the element's tooltip or label.
// - Clicking a drop-down opens the menu under the button. Before it shows, every item gets its
//   ON_UPDATE_COMMAND_UI answer through the frame's command routing (greyed when nobody handles
//   it); the chosen item's id is sent to the frame as WM_COMMAND (lParam 0), so frame handlers,
//   OnCommand overrides and the routing to view, document and application all see it. Buttons
//   with a command id are greyed/checked from their update handlers when the ribbon paints and
//   when the application is idle.
// - CMFCRibbonStatusBar is a strip at the bottom of the frame with panes: AddElement panes from
//   the left, AddExtendedElement panes from the right. Panes created with bIsStatic FALSE are
//   clickable (hover highlight; a click sends their command id to the frame); static panes are
//   labels.
// - CMFCToolBarImages cuts a bitmap (resource or .bmp file) into equal images; RGB(192,192,192)
//   and RGB(255,0,255) pixels are transparent. ExtractIcon makes an icon of one image.
// - CMFCVisualManager(Office2007) chooses the colours (four Office 2007 styles);
//   SetDefaultManager/GetInstance/DestroyInstance manage the one instance per module.
// - CContextMenuManager::ShowPopupMenu/TrackPopupMenu show a popup menu with command UI applied
//   (from the owner's frame, else the main frame) and deliver or return the chosen id.
// - Test seam: AfxSetPopupMenuHook replaces the modal menu loop with a function that is given
//   the (already updated) menu and returns the id a user would have chosen (0: dismissed).
// What they do not do:
// - No ribbon categories or panels on screen besides the application menu (AddCategory keeps
//   them; they are not drawn), no quick-access toolbar, no key tips (Alt+letter), no
//   minimise/customise, no galleries, no ribbon state saved in the registry.
// - The application menu is a plain popup menu (no recent-files list, no large icons).
// - The visual manager paints only our bars, panes and tabs; it does not skin dialogs, menus,
//   scroll bars or the window caption (no glass). DrawTextOnGlass exists so a derived manager
//   can override it; our bars draw no text on glass.
// - Tooltip parameters (CMFCToolTipInfo) are stored; tooltips are standard tooltip windows.
#pragma once

#include <vector>
#include "afxctrl.h"
#include "afxdock.h"

class CMFCRibbonBar;
class CMFCRibbonCategory;
class CFrameWnd;

#ifndef AFX_IDW_RIBBON_BAR
#define AFX_IDW_RIBBON_BAR 0xE806
#endif
#ifndef AFX_IDW_STATUS_BAR
#define AFX_IDW_STATUS_BAR 0xE801
#endif
#ifndef AFX_TOOLTIP_TYPE_ALL
#define AFX_TOOLTIP_TYPE_DEFAULT 0x0001
#define AFX_TOOLTIP_TYPE_TOOLBAR 0x0002
#define AFX_TOOLTIP_TYPE_TAB 0x0004
#define AFX_TOOLTIP_TYPE_MINIFRAME 0x0008
#define AFX_TOOLTIP_TYPE_DOCKBAR 0x0010
#define AFX_TOOLTIP_TYPE_EDIT 0x0020
#define AFX_TOOLTIP_TYPE_BUTTON 0x0040
#define AFX_TOOLTIP_TYPE_TOOLBOX 0x0080
#define AFX_TOOLTIP_TYPE_PLANNER 0x0100
#define AFX_TOOLTIP_TYPE_RIBBON 0x0200
#define AFX_TOOLTIP_TYPE_CAPTIONBAR 0x0400
#define AFX_TOOLTIP_TYPE_ALL 0xFFFF
#endif

// ---- popup menus ---------------------------------------------------------------------------

// Returns the command a user would pick from hMenu shown at ptScreen for hOwner (0: none).
typedef UINT (*AFX_POPUPMENU_HOOK)(HMENU hMenu, POINT ptScreen, HWND hOwner, void* pContext);
void AfxSetPopupMenuHook(AFX_POPUPMENU_HOOK pfn, void* pContext = nullptr);
// Applies command UI from pTarget's routing (when given), then shows the menu modally (or asks
// the hook) and returns the chosen id without sending it.
UINT AfxTrackPopupMenu(HMENU hMenu, int x, int y, HWND hOwner, CFrameWnd* pTarget, BOOL bRightAlign = FALSE);

// ---- images --------------------------------------------------------------------------------

class CMFCToolBarImages : public CObject {
 public:
  CMFCToolBarImages();
  ~CMFCToolBarImages() override;
  CMFCToolBarImages(const CMFCToolBarImages&) = delete;
  CMFCToolBarImages& operator=(const CMFCToolBarImages&) = delete;

  void SetImageSize(SIZE sizeImage, BOOL bUpdateCount = FALSE);
  CSize GetImageSize() const { return m_sizeImage; }
  BOOL Load(UINT uiResID, HINSTANCE hinstRes = nullptr, BOOL bAdd = FALSE);
  BOOL Load(LPCTSTR lpszBmpFileName, DWORD dwMaxFileSize = 819200);
  BOOL IsValid() const { return m_hbmImageWell != nullptr; }
  int GetCount() const { return m_nCount; }
  HBITMAP GetImageWell() const { return m_hbmImageWell; }
  void SetTransparentColor(COLORREF clr) { m_clrTransparent = clr; }
  // The caller owns the icon.
  HICON ExtractIcon(int nIndex);
  BOOL Draw(CDC* pDC, int x, int y, int iImageIndex, BOOL bDisabled = FALSE);
  BOOL DrawEx(HDC hdc, int x, int y, int iImageIndex, BOOL bDisabled = FALSE);
  void Clear();

 private:
  BOOL Attach(HBITMAP hbm);
  void UpdateCount();
  HBITMAP m_hbmImageWell = nullptr;
  CSize m_sizeImage{16, 15};
  int m_nCount = 0;
  COLORREF m_clrTransparent = (COLORREF)-1;
};

// ---- visual managers -----------------------------------------------------------------------

class CMFCRibbonBaseElement;

// Colours of one look.
struct AFX_RIBBON_COLORS {
  COLORREF barTop, barBottom, barBorder;
  COLORREF text, textDisabled;
  COLORREF hotTop, hotBottom, hotBorder;
  COLORREF pressedTop, pressedBottom, pressedBorder;
  COLORREF statusTop, statusBottom, statusText;
  COLORREF captionActive, captionText, paneBorder;
  COLORREF orbOuter, orbInner;
  COLORREF frameBack;
};

class CMFCVisualManager : public CObject {
  DECLARE_DYNCREATE(CMFCVisualManager)
 public:
  CMFCVisualManager();
  ~CMFCVisualManager() override;

  static void SetDefaultManager(CRuntimeClass* pRTI);
  static CMFCVisualManager* GetInstance();
  static void DestroyInstance(BOOL bAutoDestroyOnly = FALSE);
  static void RedrawAll();

  virtual const AFX_RIBBON_COLORS& GetColors() const;
  virtual void OnFillBarBackground(CDC* pDC, const CRect& rect, BOOL bStatusBar);
  // state: 0 normal, 1 hot, 2 pressed, 3 checked.
  virtual void OnFillButton(CDC* pDC, const CRect& rect, int state);
  virtual void OnDrawApplicationButton(CDC* pDC, const CRect& rect, BOOL bHot, BOOL bPressed);
  virtual void OnDrawPaneCaption(CDC* pDC, const CRect& rect, BOOL bActive, LPCTSTR lpszCaption);
  virtual BOOL DrawTextOnGlass(CDC* pDC, CString strText, CRect rect, DWORD dwFlags, int nGlowSize = 0,
                               COLORREF clrText = (COLORREF)-1);

 protected:
  AFX_RIBBON_COLORS m_colors;
};

class CMFCVisualManagerOffice2003 : public CMFCVisualManager {
  DECLARE_DYNCREATE(CMFCVisualManagerOffice2003)
};

class CMFCVisualManagerOffice2007 : public CMFCVisualManagerOffice2003 {
  DECLARE_DYNCREATE(CMFCVisualManagerOffice2007)
 public:
  enum Style { Office2007_LunaBlue, Office2007_ObsidianBlack, Office2007_Aqua, Office2007_Silver };
  CMFCVisualManagerOffice2007();
  // Out-of-range styles fall back to the blue look.
  static BOOL SetStyle(Style style, LPCTSTR lpszPath = nullptr);
  static Style GetStyle();
  const AFX_RIBBON_COLORS& GetColors() const override;

 private:
  static Style m_Style;
};

// ---- tooltips ------------------------------------------------------------------------------

class CMFCToolTipInfo {
 public:
  BOOL m_bBoldLabel = TRUE;
  BOOL m_bDrawDescription = TRUE;
  BOOL m_bDrawIcon = TRUE;
  BOOL m_bRoundedCorners = FALSE;
  BOOL m_bDrawSeparator = FALSE;
  BOOL m_bVislManagerTheme = FALSE;
  COLORREF m_clrFill = (COLORREF)-1;
  COLORREF m_clrFillGradient = (COLORREF)-1;
  COLORREF m_clrText = (COLORREF)-1;
  COLORREF m_clrBorder = (COLORREF)-1;
  int m_nMaxDescrWidth = 200;
  int m_nGradientAngle = -1;
};

class CMFCToolTipCtrl : public CToolTipCtrl {
  DECLARE_DYNCREATE(CMFCToolTipCtrl)
 public:
  explicit CMFCToolTipCtrl(CMFCToolTipInfo* pParams = nullptr);
  void SetParams(CMFCToolTipInfo* pParams);
  const CMFCToolTipInfo& GetParams() const { return m_Params; }

 protected:
  CMFCToolTipInfo m_Params;
};

class CTooltipManager : public CObject {
 public:
  BOOL SetTooltipParams(UINT nTypes, CRuntimeClass* pRTC = nullptr, CMFCToolTipInfo* pParams = nullptr);
  const CMFCToolTipInfo& GetParams() const { return m_params; }
  CRuntimeClass* GetTooltipClass() const { return m_pRTC; }
  UINT GetTooltipTypes() const { return m_nTypes; }

 private:
  CMFCToolTipInfo m_params;
  CRuntimeClass* m_pRTC = nullptr;
  UINT m_nTypes = 0;
};

// ---- context menus -------------------------------------------------------------------------

class CContextMenuManager : public CObject {
 public:
  // Commands go to pWndOwner when bOwnMessage, else to the main window.
  BOOL ShowPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage = FALSE,
                     BOOL bRightAlign = FALSE);
  BOOL ShowPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage = FALSE,
                     BOOL bRightAlign = FALSE);
  // Returns the chosen id (0 when dismissed) without sending it.
  UINT TrackPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bRightAlign = FALSE);
  BOOL AddMenu(LPCTSTR lpszName, UINT uiMenuResId);
  HMENU GetMenuByName(LPCTSTR lpszName, UINT* puiOrigResID = nullptr) const;

 private:
  struct Entry {
    CString name;
    UINT id;
  };
  std::vector<Entry> m_menus;
};

// ---- ribbon elements -----------------------------------------------------------------------

class CMFCRibbonBaseElement : public CObject {
  DECLARE_DYNAMIC(CMFCRibbonBaseElement)
 public:
  CMFCRibbonBaseElement();
  ~CMFCRibbonBaseElement() override;

  UINT GetID() const { return m_nID; }
  void SetID(UINT nID) { m_nID = nID; }
  // "label\nkeys": the label is shown, the keys are kept.
  virtual void SetText(LPCTSTR lpszText);
  CString GetText() const { return m_strText; }
  CString GetKeys() const { return m_strKeys; }
  void SetKeys(LPCTSTR lpszKeys, LPCTSTR lpszMenuKeys = nullptr);
  void SetToolTipText(LPCTSTR lpszText) { m_strToolTip = lpszText ? lpszText : L""; }
  CString GetToolTipText() const { return m_strToolTip; }
  void SetDescription(LPCTSTR lpszText) { m_strDescription = lpszText ? lpszText : L""; }
  CString GetDescription() const { return m_strDescription; }
  void SetVisible(BOOL bIsVisible) { m_bIsVisible = bIsVisible; }
  BOOL IsVisible() const { return m_bIsVisible; }
  BOOL IsDisabled() const { return m_bIsDisabled; }
  BOOL IsChecked() const { return m_bIsChecked; }
  CRect GetRect() const { return m_rect; }
  void SetRect(const CRect& rect) { m_rect = rect; }
  CMFCRibbonBar* GetParentRibbonBar() const { return m_pRibbonBar; }
  void SetParentRibbonBar(CMFCRibbonBar* p) { m_pRibbonBar = p; }

  virtual CSize GetRegularSize(CDC* pDC);
  virtual void OnDraw(CDC* pDC);
  virtual BOOL HasMenu() const { return FALSE; }
  virtual BOOL IsSeparator() const { return FALSE; }
  // Applies the update-UI answer for this element's id.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

  BOOL m_bIsHighlighted = FALSE;
  BOOL m_bIsPressed = FALSE;
  BOOL m_bIsDisabled = FALSE;
  BOOL m_bIsChecked = FALSE;

 protected:
  UINT m_nID = 0;
  CString m_strText;
  CString m_strKeys;
  CString m_strToolTip;
  CString m_strDescription;
  BOOL m_bIsVisible = TRUE;
  CRect m_rect{0, 0, 0, 0};
  CMFCRibbonBar* m_pRibbonBar = nullptr;
};

class CMFCRibbonButton : public CMFCRibbonBaseElement {
  DECLARE_DYNAMIC(CMFCRibbonButton)
 public:
  CMFCRibbonButton();
  CMFCRibbonButton(UINT nID, LPCTSTR lpszText, int nSmallImageIndex = -1, int nLargeImageIndex = -1,
                   BOOL bAlwaysShowDescription = FALSE);
  CMFCRibbonButton(UINT nID, LPCTSTR lpszText, HICON hIcon, BOOL bAlwaysShowDescription = FALSE,
                   HICON hIconSmall = nullptr, BOOL bAutoDestroyIcon = FALSE, BOOL bAlphaBlendIcon = FALSE);
  ~CMFCRibbonButton() override;

  // The button keeps its own copy of the menu; the caller's handle stays the caller's.
  void SetMenu(HMENU hMenu, BOOL bIsDefaultCommand = FALSE, BOOL bRightAlign = FALSE);
  HMENU GetMenu() const { return m_hMenu; }
  BOOL HasMenu() const override { return m_hMenu != nullptr || !m_subItems.empty(); }
  BOOL IsDefaultCommand() const { return m_bIsDefaultCommand; }
  void SetDefaultCommand(BOOL bSet = TRUE) { m_bIsDefaultCommand = bSet; }
  BOOL IsRightAlign() const { return m_bRightAlign; }
  void AddSubItem(CMFCRibbonBaseElement* pSubItem, int nIndex = -1);
  int GetSubItemCount() const { return (int)m_subItems.size(); }
  int GetImageIndex(BOOL bLargeImage) const { return bLargeImage ? m_nLargeImageIndex : m_nSmallImageIndex; }
  void SetImageIndex(int nIndex, BOOL bLargeImage);
  HICON GetIcon() const { return m_hIcon; }
  // The rectangle of the drop-down arrow of a split button (empty otherwise).
  CRect GetMenuRect() const;
  // Builds the menu shown by the drop-down (the copy, or one made from the sub-items).
  HMENU BuildDropDownMenu() const;

  CSize GetRegularSize(CDC* pDC) override;
  void OnDraw(CDC* pDC) override;

 protected:
  HMENU m_hMenu = nullptr;
  BOOL m_bIsDefaultCommand = FALSE;
  BOOL m_bRightAlign = FALSE;
  HICON m_hIcon = nullptr;
  HICON m_hIconSmall = nullptr;
  BOOL m_bAutoDestroyIcon = FALSE;
  int m_nSmallImageIndex = -1;
  int m_nLargeImageIndex = -1;
  std::vector<CMFCRibbonBaseElement*> m_subItems;
};

class CMFCRibbonMainPanelButton : public CMFCRibbonButton {
  DECLARE_DYNAMIC(CMFCRibbonMainPanelButton)
 public:
  CMFCRibbonMainPanelButton() = default;
  CMFCRibbonMainPanelButton(UINT nID, LPCTSTR lpszText, int nSmallImageIndex = -1)
      : CMFCRibbonButton(nID, lpszText, nSmallImageIndex) {}
};

class CMFCRibbonSeparator : public CMFCRibbonBaseElement {
  DECLARE_DYNAMIC(CMFCRibbonSeparator)
 public:
  explicit CMFCRibbonSeparator(BOOL bIsHoriz = FALSE) { (void)bIsHoriz; }
  BOOL IsSeparator() const override { return TRUE; }
  CSize GetRegularSize(CDC*) override { return CSize(7, 20); }
  void OnDraw(CDC* pDC) override;
};

class CMFCRibbonApplicationButton : public CMFCRibbonButton {
  DECLARE_DYNAMIC(CMFCRibbonApplicationButton)
 public:
  CMFCRibbonApplicationButton();
  ~CMFCRibbonApplicationButton() override;
  void SetImage(UINT uiBmpResID);
  void SetImage(HBITMAP hBmp);
  HBITMAP GetImage() const { return m_hBitmap; }

 protected:
  HBITMAP m_hBitmap = nullptr;
};

class CMFCRibbonPanel : public CObject {
  DECLARE_DYNAMIC(CMFCRibbonPanel)
 public:
  explicit CMFCRibbonPanel(LPCTSTR lpszName = nullptr, HICON hIcon = nullptr);
  ~CMFCRibbonPanel() override;
  virtual void Add(CMFCRibbonBaseElement* pElem);
  void AddSeparator();
  int GetCount() const { return (int)m_elements.size(); }
  CMFCRibbonBaseElement* GetElement(int nIndex) const;
  CString GetName() const { return m_strName; }
  CMFCRibbonBaseElement* FindByID(UINT uiCmdID) const;

 protected:
  CString m_strName;
  std::vector<CMFCRibbonBaseElement*> m_elements;
};

class CMFCRibbonMainPanel : public CMFCRibbonPanel {
  DECLARE_DYNCREATE(CMFCRibbonMainPanel)
 public:
  CMFCRibbonMainPanel() = default;
  void AddToBottom(CMFCRibbonMainPanelButton* pElem) { Add(pElem); }
  void AddRecentFilesList(LPCTSTR, int = 300, BOOL = TRUE) {}
};

class CMFCRibbonCategory : public CObject {
  DECLARE_DYNAMIC(CMFCRibbonCategory)
 public:
  CMFCRibbonCategory(CMFCRibbonBar* pParentRibbonBar, LPCTSTR lpszName, UINT uiSmallImagesResID,
                     UINT uiLargeImagesResID, CSize sizeSmallImage = CSize(16, 16),
                     CSize sizeLargeImage = CSize(32, 32));
  ~CMFCRibbonCategory() override;
  CMFCRibbonPanel* AddPanel(LPCTSTR lpszPanelName, HICON hIcon = nullptr, CRuntimeClass* pRTI = nullptr);
  int GetPanelCount() const { return (int)m_panels.size(); }
  CMFCRibbonPanel* GetPanel(int nIndex) const;
  CString GetName() const { return m_strName; }
  CMFCToolBarImages& GetSmallImages() { return m_SmallImages; }
  CMFCToolBarImages& GetLargeImages() { return m_LargeImages; }
  CMFCRibbonBaseElement* FindByID(UINT uiCmdID) const;

 protected:
  CMFCRibbonBar* m_pParentRibbonBar;
  CString m_strName;
  CMFCToolBarImages m_SmallImages;
  CMFCToolBarImages m_LargeImages;
  std::vector<CMFCRibbonPanel*> m_panels;
};

// ---- the ribbon bar ------------------------------------------------------------------------

class CMFCRibbonBar : public CPane {
  DECLARE_DYNAMIC(CMFCRibbonBar)
 public:
  CMFCRibbonBar(BOOL bReplaceFrameCaption = TRUE);
  ~CMFCRibbonBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                      UINT nID = AFX_IDW_RIBBON_BAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_RIBBON_BAR);

  void SetApplicationButton(CMFCRibbonApplicationButton* pButton, CSize sizeButton);
  CMFCRibbonApplicationButton* GetApplicationButton() const { return m_pAppButton; }
  CMFCRibbonMainPanel* AddMainCategory(LPCTSTR lpszName, UINT uiSmallImagesResID, UINT uiLargeImagesResID,
                                       CSize sizeSmallImage = CSize(16, 16), CSize sizeLargeImage = CSize(32, 32));
  CMFCRibbonCategory* GetMainCategory() const { return m_pMainCategory; }
  CMFCRibbonMainPanel* GetMainPanel() const { return m_pMainPanel; }
  CMFCRibbonCategory* AddCategory(LPCTSTR lpszName, UINT uiSmallImagesResID, UINT uiLargeImagesResID,
                                  CSize sizeSmallImage = CSize(16, 16), CSize sizeLargeImage = CSize(32, 32),
                                  int nInsertAt = -1, CRuntimeClass* pRTI = nullptr);
  int GetCategoryCount() const { return (int)m_categories.size(); }
  CMFCRibbonCategory* GetCategory(int nIndex) const;
  // Tab-row elements (the ribbon owns them).
  void AddToTabs(CMFCRibbonBaseElement* pElement);
  void RemoveAllFromTabs();
  int GetTabElementCount() const { return (int)m_tabElements.size(); }
  CMFCRibbonBaseElement* GetTabElement(int nIndex) const;
  CMFCRibbonBaseElement* FindByID(UINT uiCmdID, BOOL bVisibleOnly = TRUE) const;
  void EnableToolTips(BOOL bEnable = TRUE, BOOL bEnableDescr = TRUE);
  void ForceRecalcLayout();

  // Opens an element's drop-down (or the application menu) as a click would.
  void ShowElementMenu(CMFCRibbonBaseElement* pElem);
  // Runs an element as a click on its main part would.
  void ExecuteElement(CMFCRibbonBaseElement* pElem);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  BOOL IsFullWidthBar() const override { return TRUE; }
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  int GetRibbonHeight() const;

 protected:
  void RecalcElements();
  void UpdateToolTips();
  // Takes the tip off the screen; it may show again only when thenActive (and tips are on).
  void HideToolTip(bool thenActive);
  CMFCRibbonBaseElement* HitTest(CPoint pt) const;
  CFrameWnd* GetTargetFrame() const;
  void Paint(CDC* pDC);
  void SendCommand(UINT nID);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

  CMFCRibbonApplicationButton* m_pAppButton = nullptr;
  CSize m_sizeAppButton{0, 0};
  CMFCRibbonCategory* m_pMainCategory = nullptr;
  CMFCRibbonMainPanel* m_pMainPanel = nullptr;
  std::vector<CMFCRibbonCategory*> m_categories;
  std::vector<CMFCRibbonBaseElement*> m_tabElements;
  CMFCRibbonBaseElement* m_pHot = nullptr;
  HWND m_hWndToolTip = nullptr;
  BOOL m_bToolTips = TRUE;
  BOOL m_bTracking = FALSE;
  BOOL m_bInMenu = FALSE;
};

// ---- the status bar ------------------------------------------------------------------------

class CMFCRibbonStatusBarPane : public CMFCRibbonButton {
  DECLARE_DYNAMIC(CMFCRibbonStatusBarPane)
 public:
  CMFCRibbonStatusBarPane();
  CMFCRibbonStatusBarPane(UINT nCmdID, LPCTSTR lpszText, BOOL bIsStatic = TRUE, HICON hIcon = nullptr,
                          LPCTSTR lpszAlmostLargeText = nullptr);
  BOOL IsStatic() const { return m_bIsStatic; }
  void SetAlmostLargeText(LPCTSTR lpszText) { m_strAlmostLargeText = lpszText ? lpszText : L""; }
  CSize GetRegularSize(CDC* pDC) override;
  void OnDraw(CDC* pDC) override;

 protected:
  BOOL m_bIsStatic = TRUE;
  CString m_strAlmostLargeText;
};

class CMFCRibbonStatusBar : public CPane {
  DECLARE_DYNAMIC(CMFCRibbonStatusBar)
 public:
  CMFCRibbonStatusBar();
  ~CMFCRibbonStatusBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT nID = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
  // The bar owns the elements; lpszLabel is the element's name for customisation.
  void AddElement(CMFCRibbonBaseElement* pElement, LPCTSTR lpszLabel, BOOL bIsVisible = TRUE);
  void AddExtendedElement(CMFCRibbonBaseElement* pElement, LPCTSTR lpszLabel, BOOL bIsVisible = TRUE);
  void AddSeparator();
  void RemoveAll();
  int GetCount() const { return (int)m_elements.size(); }
  CMFCRibbonBaseElement* GetElement(int nIndex) const;
  int GetExCount() const { return (int)m_exElements.size(); }
  CMFCRibbonBaseElement* GetExElement(int nIndex) const;
  CMFCRibbonBaseElement* FindByID(UINT uiCmdID) const;
  CString GetLabel(CMFCRibbonBaseElement* pElement) const;
  void RecalcLayout();

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  BOOL IsFullWidthBar() const override { return TRUE; }
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  CMFCRibbonBaseElement* HitTest(CPoint pt) const;
  CFrameWnd* GetTargetFrame() const;
  void Paint(CDC* pDC);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

  std::vector<CMFCRibbonBaseElement*> m_elements;
  std::vector<CMFCRibbonBaseElement*> m_exElements;
  std::vector<CString> m_labels;
  std::vector<CString> m_exLabels;
  CMFCRibbonBaseElement* m_pHot = nullptr;
  CMFCRibbonBaseElement* m_pPressed = nullptr;
};
