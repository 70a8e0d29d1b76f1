// CMainFrame: the program's top-level window: a rebar with the toolbar and the
// Head/Disp/Center dialog bar at the top, the form view as its client, a status bar
// at the bottom. Made by the document template by its class name.
#pragma once

#include "Bars.h"
#include "FrameWnd.h"

class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT createStruct) override;
    // View, Cluster Colors is checked while the head view shows the clusters' colours.
    void GetCommandState(UINT id, BOOL& enabled, int& check) override;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CDialogBar m_wndDlgBar;
};
