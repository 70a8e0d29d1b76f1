// Control bars of a frame: CToolBar (a QToolBar of command buttons from a toolbar
// resource), CDialogBar (a dialog template shown as a bar), CReBar (bands holding
// bars: the frame's top tool-bar area with movable bars) and CStatusBar (a QStatusBar
// with a message pane and indicator panes).
//
// A bar is created as a child of its frame and docks at the side its CBRS_ALIGN_*
// style names. Buttons send their command to the frame, which routes it; the frame
// disables each button whose command nobody handles.
#pragma once

#include "String.h"
#include "Wnd.h"

#include <vector>

class QAction;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;
class CFrameWnd;

// Bar styles
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
// Toolbar and rebar control styles, rebar band styles
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr UINT RBBS_BREAK = 0x0001;
constexpr UINT RBBS_FIXEDBMP = 0x0020;
constexpr UINT RBBS_NOGRIPPER = 0x0100;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;

class CControlBar : public CWnd
{
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwBarStyle; }
    virtual void SetBarStyle(DWORD style);
    CFrameWnd* GetParentFrame() const { return m_pFrame; }
    // The Qt tool bar that stands for this bar in the frame's bar area (null for a
    // status bar).
    virtual QToolBar* GetToolBarWidget() const { return nullptr; }
    // Enables or disables the bar's buttons as the frame's command routing answers.
    virtual void UpdateCommandUI() {}
    void OnDestroy() override;

protected:
    // Docks the bar in its frame after creation.
    BOOL AttachToFrame(CWnd* parent);

    DWORD m_dwBarStyle = 0;
    CFrameWnd* m_pFrame = nullptr;
};

class CToolBar : public CControlBar
{
public:
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = 59392);
    // Builds the buttons of toolbar resource id; FALSE when there is no such toolbar
    // or its bitmap is missing.
    BOOL LoadToolBar(UINT id);
    void SetBarStyle(DWORD style) override;
    QToolBar* GetToolBarWidget() const override;
    void UpdateCommandUI() override;

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    // The command of button index (ID_SEPARATOR for a separator).
    UINT GetItemID(int index) const;
    // The Qt action behind button index, or null for a separator.
    QAction* GetButtonAction(int index) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void ApplyTips();

    struct Button
    {
        UINT m_nID;
        QAction* m_pAction;
    };
    std::vector<Button> m_buttons;
};

class CDialogBar : public CControlBar
{
public:
    using CWnd::Create;
    // The bar shows the controls of dialog template idTemplate.
    BOOL Create(CWnd* parent, UINT idTemplate, UINT style, UINT id);
    QToolBar* GetToolBarWidget() const override;
    void UpdateCommandUI() override;
    // A button's command goes to the frame, which routes it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    QWidget* m_pPanel = nullptr;
};

class CReBar : public CControlBar
{
public:
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD ctrlStyle = RBS_BANDBORDERS,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT id = 59396);
    // Adds bar as the next band; text and background bitmap are accepted and not shown.
    BOOL AddBar(CWnd* bar, LPCTSTR text = nullptr, void* bitmap = nullptr,
                DWORD bandStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return static_cast<int>(m_bands.size()); }
    CControlBar* GetBand(int index) const { return m_bands[static_cast<size_t>(index)]; }

private:
    std::vector<CControlBar*> m_bands;
};

class CStatusBar : public CControlBar
{
public:
    using CWnd::Create;
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = 59393);
    // ids[0] == ID_SEPARATOR is the message pane; an indicator shows its string (for
    // ID_INDICATOR_CAPS "CAP") while its lock key is on.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int index) const;
    BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
    // What pane index shows now (for the message pane: a prompt while one is shown).
    CString GetPaneText(int index) const;
    // Reads the lock keys and shows their indicators; also runs on key presses and on
    // a short timer.
    void UpdateIndicators();
    QStatusBar* GetStatusBarWidget() const;
    void OnDestroy() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    struct Pane
    {
        UINT m_nID;
        QLabel* m_pLabel;
    };
    std::vector<Pane> m_panes;
    QTimer* m_pTimer = nullptr;
    QObject* m_pKeyWatch = nullptr;
    QObject* m_pPromptWatch = nullptr;
};

// The state of a lock key (ID_INDICATOR_CAPS, _NUM, _SCRL) as the keyboard's LEDs
// show it; FALSE where the windowing system does not tell.
BOOL AfxIsLockKeyOn(UINT indicatorId);
