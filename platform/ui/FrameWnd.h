// CFrameWnd: a top-level frame over QMainWindow, loaded from one resource id (menu,
// accelerators, icon, title); its client is the active view, its bars dock around it.
//
//   frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
//
// Commands from the menu, the accelerators and the bars come to the frame, which
// routes them: the active view (and through it the document), then the frame itself,
// then the application. A menu item, toolbar button or dialog-bar button whose command
// nobody on that route handles is disabled: menus are brought up to date before they
// open, bars on a short timer (UpdateCommandUI does both at once). The frame's own
// commands are the View menu's bar toggles, each checked while its bar is shown.
// Closing the frame asks the document whether it may close, destroys the window and,
// for the application's main window, ends the message loop.
#pragma once

#include "String.h"
#include "RuntimeClass.h"
#include "Wnd.h"

#include <map>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class CControlBar;
class CCreateContext;
class CDocument;
class CView;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the window with the menu, accelerators and icon of resource id and the
    // title from the first field of string id; FALSE when the window or its view
    // cannot be created.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);

    // Lays out bars and client now (Qt would on its next pass).
    virtual void RecalcLayout(BOOL notify = TRUE);
    // Resizes the frame so that its client area is cx by cy; with shrinkOnly it never
    // grows. The frame never grows past the available area of its screen (its
    // decorations counted once the window manager has told them): a client that cannot
    // fit is smaller and its view scrolls.
    void ResizeClientTo(int cx, int cy, BOOL shrinkOnly = FALSE);
    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR title) { m_strTitle = title ? title : ""; }

    // --- bars
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    CControlBar* GetControlBar(UINT id) const;
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay = FALSE);
    // The message pane of the status bar; the idle text is string 57345.
    void SetMessageText(LPCTSTR text);
    void SetMessageText(UINT stringId);
    CWnd* GetMessageBar() const;

    // --- commands
    BOOL OnCmdMsg(UINT id, int code) override;
    // Whether id is enabled and, for a checkable command, whether it is checked
    // (check: -1 when the command has no check state).
    virtual void GetCommandState(UINT id, BOOL& enabled, int& check);
    // Brings every menu item, accelerator and bar button up to date.
    void UpdateCommandUI();
    // The menu item, accelerator or null: for tests and the form's helpers.
    QAction* FindMenuAction(UINT id) const;
    QMenu* FindPopup(LPCTSTR text) const;
    QMainWindow* GetMainWindow() const;

    // --- handlers
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnDestroy() override;
    void OnClose() override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT createStruct, CCreateContext* context);
    CView* CreateView(CCreateContext* context, UINT id = 59648);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The frame's own commands: the bar toggles.
    BOOL OnFrameCmdMsg(UINT id, int code);
    void BuildMenu(UINT idResource);
    void BuildAccelerators(UINT idResource);
    void RebuildRecentFiles(QMenu* menu);
    void UpdateMenuState(QMenu* menu);
    // Shrinks and moves the frame into the available area of its screen.
    void FitFrameToScreen();

    CString m_strTitle;
    CView* m_pActiveView = nullptr;
    std::unique_ptr<CView> m_pOwnedView;
    std::vector<CControlBar*> m_bars;
    std::vector<std::pair<UINT, QAction*>> m_menuActions;
    std::vector<std::pair<UINT, QAction*>> m_accelActions;
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    QTimer* m_pIdleTimer = nullptr;
    BOOL m_bFirstActivation = TRUE;
    // Set while a fitted frame waits to be shown: its decorations are known only then.
    BOOL m_bFitWhenShown = FALSE;
};
