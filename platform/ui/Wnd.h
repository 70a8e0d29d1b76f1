// CWnd: a window object over one Qt widget (or one QWindow shown through a
// container widget). Qt events reach the virtual OnXxx handlers as the window
// messages they stand for, with MK_* flags as they stand at that event and
// client coordinates with y downwards. A handler that a class does not override
// does the default processing: the Qt object handles the event itself. Default()
// runs that processing at once, inside the handler, so a handler can let the
// control act first and then read its new state.
//
//   CWnd w;  w.Create(nullptr, "Title", WS_CHILD | WS_VISIBLE, rect, &parent, 157);
//
// Creation sends WM_CREATE (OnCreate; -1 fails the creation) and then WM_SIZE.
// DestroyWindow sends WM_DESTROY to the children first, then to the window,
// and deletes the Qt object; the destructor destroys a window still alive.
#pragma once

#include "String.h"
#include "Messages.h"

#include <functional>
#include <map>
#include <memory>

class QEvent;
class QObject;
class QKeyEvent;
class QWidget;
class QWindow;
class CDC;
class CWndEventFilter;
struct HDC__;
using HDC = HDC__*;

class CCreateContext;

// What a window's client area is made of.
enum class EWndSurface
{
    Widget, // a widget (what CreateWidget makes)
    OpenGL, // an OpenGL surface, whose device context takes a pixel format (GLContext.h)
};

class CWnd
{
public:
    CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    // --- creation and destruction
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, CCreateContext* context = nullptr);
    // Attaches this object to a widget that already exists (a control built from a
    // dialog template). The widget stays owned by its Qt parent.
    BOOL SubclassWidget(QWidget* widget);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    virtual BOOL DestroyWindow();
    void Detach();
    // Asked once, by Create; a window class that draws with OpenGL answers OpenGL.
    virtual EWndSurface GetSurfaceKind() const { return EWndSurface::Widget; }

    // --- the Qt objects underneath
    QWidget* GetWidget() const { return m_pWidget; }
    // The widget that windows created with this one as their parent go into: the
    // window's own widget, or, for a form that scrolls, the content that scrolls.
    virtual QWidget* GetClientWidget() const { return m_pWidget; }
    QWindow* GetNativeWindow() const { return m_pWindow; }
    BOOL IsWindow() const { return m_pWidget != nullptr; }
    static CWnd* FromWidget(QWidget* widget);

    // --- geometry, text, state
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const; // screen coordinates
    // A rectangle in screen coordinates into this window's client coordinates.
    void ScreenToClient(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    // Moves the window to x, y unless flags hold SWP_NOMOVE, sizes it to cx x cy unless
    // they hold SWP_NOSIZE, and, unless they hold SWP_NOZORDER, puts it behind all its
    // siblings: insertAfter must then be &wndBottom (FALSE for any other window, and
    // nothing changes). SWP_NOACTIVATE is accepted: a child window never activates.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    static const CWnd wndBottom;
    void SetWindowText(LPCTSTR text);
    // The tooltip shown while the pointer rests on the window (empty: none).
    void SetToolTipText(LPCTSTR text);
    // A tooltip asked for each time it is about to show (and by GetToolTipText), for a
    // window whose tip follows what it shows; an empty function ends it.
    void SetToolTipSource(std::function<CString()> source);
    // What assistive technologies (a screen reader) announce for the window: its name
    // (Create gives it the window name; a control of a dialog without a name of its own
    // goes by the label before it), and a sentence saying what it does.
    void SetAccessibleName(LPCTSTR text);
    void SetAccessibleDescription(LPCTSTR description);
    CString GetAccessibleName() const;
    CString GetToolTipText() const;
    CString GetWindowText() const;
    BOOL ShowWindow(int command);
    void UpdateWindow();
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    // Enables or disables the window; returns whether it was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    CWnd* SetFocus();
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }
    void SetDlgCtrlID(UINT id);
    CWnd* GetParent() const;
    // The child with this control id, anywhere below this window, or null. A
    // child without a window object of its own gets one that this window keeps.
    CWnd* GetDlgItem(int id) const;
    DWORD GetStyle() const { return m_dwStyle; }
    // GW_CHILD: the first child window, in creation order (for a dialog, template order);
    // GW_HWNDNEXT: the next sibling. Null when there is none. A window without an object
    // of its own gets one that its parent keeps.
    CWnd* GetWindow(UINT command) const;
    CWnd* GetNextWindow(UINT command = GW_HWNDNEXT) const { return GetWindow(command); }

    // --- painting
    // Schedules one paint of the whole window; the erase flag is accepted and the
    // whole client area is repainted either way.
    void Invalidate(BOOL erase = TRUE);
    // A device context for the client area, valid until ReleaseDC. What is drawn
    // on it shows on screen over the window's own picture.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The window's own device context handle, kept for the window's lifetime.
    HDC GetSafeHdc();
    BOOL InPaintBracket() const { return m_nPaintDepth > 0; }

    // --- messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Control messages (LB_*, LVM_*, TBM_* and the like) arrive here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled now.
    LRESULT Default();
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
    // WM_TIMER every elapseMs milliseconds until KillTimer; the handler is OnTimer(id).
    // Setting an id that runs already starts it again with the new interval. Timers end
    // with the window. Returns id, or 0 without a window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // --- device pixels
    // Client coordinates are the screen's logical pixels; its device pixels are
    // GetDevicePixelRatio() times as many each way (2 on a display scaled to 200 %).
    double GetDevicePixelRatio() const;
    // The device pixel the pointer is on, for point, the client position of the mouse
    // message being handled: the rounded client point cannot tell it at every scale.
    // Outside a mouse message at point, the device pixel at point's top left corner.
    CPoint GetMessageDevicePoint(CPoint point) const;

    // Command routing: CN_COMMAND runs the command and returns TRUE when this
    // object handles it; CN_UPDATE_COMMAND_UI only answers whether it does.
    virtual BOOL OnCmdMsg(UINT id, int code);
    // A child control's notification (a button's BN_CLICKED and the like).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The notification reflected back to the control that sent it; TRUE ends it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // --- handlers
    virtual int OnCreate(LPCREATESTRUCT createStruct);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // Keys and the keyboard focus reach an OpenGL window (the surface takes no input a
    // widget would otherwise handle); key is a virtual key (VK_*, 'A'..'Z', '0'..'9').
    // The defaults do the default processing.
    virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    // Whether this window has the keyboard focus.
    BOOL HasFocus() const;
    // WS_TABSTOP set or cleared: the window takes the focus by Tab and by a click, or
    // not at all. Other style bits are kept as they are.
    void SetTabStop(BOOL tabStop);
    virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();

    // --- hooks for the layer's own subclasses
    // Makes the Qt object that a Create call wraps when the surface is a widget; the
    // default is a plain widget.
    virtual QWidget* CreateWidget(QWidget* parent);
    // Paint bracket (CPaintDC): opened and closed around OnPaint's drawing. The end of
    // an OpenGL window's outermost bracket presents the frame SwapBuffers made ready.
    void BeginPaintBracket();
    void EndPaintBracket();

protected:
    // Installs the window object on widget (and, for a surface window, on window).
    void AttachObjects(QWidget* widget, QWindow* window);

    QWidget* m_pWidget = nullptr;
    QWindow* m_pWindow = nullptr;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    bool m_bOwnsWidget = false;

private:
    friend class CWndEventFilter;
    class CMessageScope;

    void DestroyChildren();

    // The message a Qt event for this window stands for (WM_NULL: none of ours).
    UINT ClassifyEvent(QObject* target, QEvent* event) const;
    // Runs the event's handler; true when the event was consumed.
    bool DispatchEvent(QObject* target, QEvent* event);
    // Whether a key pressed on an OpenGL surface (its window or its container) is
    // OnKeyDown's; a key the surface window holds for the focused control is passed on.
    bool TakesKey(QObject* target, QKeyEvent* key);
    QObject* MakeEventFilter();
    // The window object goes while its handlers may still run: their scopes let it be.
    void EndMessageScopes();
    // Shows what was drawn through GetDC once it changed.
    void PresentDeviceLayer();

    CMessageScope* m_pMessage = nullptr; // the innermost message being handled
    int m_nPaintDepth = 0;
    QObject* m_pFilter = nullptr;
    std::unique_ptr<HDC__> m_pOwnDC;
    mutable std::map<int, std::unique_ptr<CWnd>> m_tempChildren;
    mutable std::map<const QWidget*, std::unique_ptr<CWnd>> m_tempWindows; // GetWindow's
    std::map<int, UINT_PTR> m_timers; // Qt's timer id to the window's
    bool m_bDestroying = false;
    int m_nLastSizeCx = -1; // the last size OnSize reported
    int m_nLastSizeCy = -1;
};

// Posts a quit: the message loop ends with exitCode when control is back in it (a
// modal loop that runs meanwhile goes on until its user ends it), and a message loop
// started while a quit is pending returns at once.
void PostQuitMessage(int exitCode);
// The application's message loop; returns the posted quit's code.
int AfxRunMessageLoop();
// Whether a quit was requested, and with which code; for tests.
BOOL AfxQuitRequested(int* exitCode = nullptr);
void AfxResetQuitRequest();
