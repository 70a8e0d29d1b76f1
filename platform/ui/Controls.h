// Controls: window objects over the Qt widgets that stand for the framework's controls,
// and image lists.
//
//   CListBox  - QListWidget; LBS_SORT keeps the entries in case-blind alphabetical order
//   CListCtrl - QListWidget; LVS_SMALLICON lays items out left to right with the small
//               image list's icons
//   CSliderCtrl - QSlider; range 0 to 100, position 0, line 1, page 20 until set
//   CEdit     - a single-line edit made by Create (template edits need no object); Tab
//               passes it by unless it has WS_TABSTOP
//   CScrollPane - a child window whose children scroll: SetContentSize gives the size
//               they take; tabbing to a child scrolls it into view
//   CButton   - a push button made by Create (template buttons need no object)
//   CStatic   - a static; SetBitmap shows a picture inside a frame static
//   CBitmap   - the pixels of a picture, 32 bits each
//
// Each control implements its control messages (LB_*, LVM_*, TBM_*) in WindowProc; the
// member functions send them. A control's widget may come from a dialog template
// (attach with DDX_Control or SubclassDlgItem) or from Create.
//
// Notifications reach the nearest window object above the control, as the framework
// sends them:
//   button click        WM_COMMAND, LOWORD(wParam) the id, HIWORD BN_CLICKED
//   edit text changed   WM_COMMAND with EN_CHANGE, typed or set by the program alike
//   list view click     WM_NOTIFY NM_CLICK after the click has changed the selection
//                       (NM_DBLCLK after a double-click); CWnd::OnNotify reflects it to
//                       the control's OnChildNotify
//   trackbar            OnHScroll(code, pos, control): SB_THUMBTRACK with the position
//                       while the thumb is dragged, SB_THUMBPOSITION and SB_ENDSCROLL on
//                       release; SB_LINE*/SB_PAGE*/SB_LEFT/SB_RIGHT for keys, clicks in
//                       the channel and the wheel, then SB_ENDSCROLL when the key or the
//                       button is released (at once for the wheel); pos is 0 for these.
//                       Vertical trackbars send nothing: the application has none.
// A double-click on a list view item selects it before OnLButtonDblClk's default
// processing returns.
#pragma once

#include "DialogTemplate.h"
#include "Wnd.h"

#include <memory>
#include <vector>

class QWidget;
class CImageList;
struct HICON__;
using HICON = HICON__*;

using DWORD_PTR = std::uintptr_t;

constexpr WPARAM MAKEWPARAM(int lo, int hi)
{
    return static_cast<WPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}

// --- button styles
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_TYPEMASK = 0x000F;

// --- static styles
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_SUNKEN = 0x1000;

// --- edit styles
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// --- list box styles, messages and results
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr int LB_OKAY = 0;
constexpr int LB_ERR = -1;

// --- list view styles, messages, masks, states and flags
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

struct LVITEM
{
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using LPLVITEM = LVITEM*;

// --- trackbar styles, messages and notification codes (the SB_* values)
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// --- static control messages
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT IMAGE_BITMAP = 0;

// The pixels of a bitmap; shared with every control that shows it, so a control never
// draws from a bitmap that was released under it.
struct CBitmapData;
using HBITMAP = CBitmapData*;

// A bitmap of width x height pixels, 32 bits each: a DWORD per pixel, 0x00RRGGBB, rows
// from the top. Shown by a control, one bitmap pixel covers one device pixel of the screen
// (a 2 x 2 square of them at 200 %), so a picture made at the device size stays sharp.
class CBitmap
{
public:
    CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap();

    // planes must be 1 and bitsPerPixel 32; bits holds width * height pixels, or is null
    // for a black bitmap. FALSE for any other format or an empty size.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL DeleteObject();
    HBITMAP GetSafeHandle() const;
    CSize GetSize() const;
    // The pixel at x, y (0x00RRGGBB), or 0 outside.
    DWORD GetPixel(int x, int y) const;

private:
    std::shared_ptr<CBitmapData> m_pData;
};

// --- image lists
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR4 = 0x0004;

// The images of an image list; shared with every list view that shows them, so a list
// view never draws from a list that was released under it.
struct CImageListData;
using HIMAGELIST = CImageListData*;

// An image list of cx x cy images. Add draws an icon at that size: with ILC_MASK its
// transparent surroundings stay transparent, without it they become black.
class CImageList
{
public:
    CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList();

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    // Returns the new image's index, or -1 for a null icon or a list not created.
    int Add(HICON icon);
    int GetImageCount() const;
    CSize GetIconSize() const;
    HIMAGELIST GetSafeHandle() const;
    // The list object that owns handle, while it exists; else null.
    static CImageList* FromHandle(HIMAGELIST handle);

private:
    std::shared_ptr<CImageListData> m_pData;
};

// --- controls

class CButton : public CWnd
{
public:
    using CWnd::Create;
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

class CEdit : public CWnd
{
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

// Its children's notifications (WM_COMMAND, trackbars' OnHScroll) go on to its parent, as
// if the children were the parent's own.
class CScrollPane : public CWnd
{
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The size, in pixels, of the area the children stand on; the pane scrolls vertically
    // (and horizontally) when it is smaller.
    void SetContentSize(int cx, int cy);
    // Scrolls so that child shows whole, as far as it can.
    void EnsureVisible(CWnd* child);

    QWidget* GetClientWidget() const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

class CStatic : public CWnd
{
public:
    // A frame static (SS_BLACKFRAME and the like) shows the bitmap centred in its client
    // area, beneath its frame line, at one bitmap pixel per device pixel; null removes
    // it. The static keeps the bitmap's pixels, not the handle: the CBitmap may go.
    // Returns the bitmap shown before (null when none).
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CListBox : public CWnd
{
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The index of the new entry (its sorted place with LBS_SORT), or LB_ERR.
    int AddString(LPCTSTR text);
    // The number of entries left, or LB_ERR for an index out of range.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetText(int index, CString& text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

class CListCtrl : public CWnd
{
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertItem(const LVITEM* item);
    int InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image,
                   LPARAM lParam);
    int InsertItem(int item, LPCTSTR text);
    BOOL SetItem(const LVITEM* item);
    BOOL SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state,
                 UINT stateMask, LPARAM lParam);
    BOOL GetItem(LVITEM* item) const;
    int GetItemCount() const;
    CString GetItemText(int item, int subItem) const;
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    BOOL SetItemState(int item, UINT state, UINT mask);
    // The next item after item (-1: from the start) that has the LVNI_* flags, or -1.
    int GetNextItem(int item, int flags) const;
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF color);
    // Returns the list that was set before, while it still exists.
    CImageList* SetImageList(CImageList* list, int type);
    CImageList* GetImageList(int type) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

class CSliderCtrl : public CWnd
{
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetPos() const;
    void SetPos(int pos);
    int GetRangeMin() const;
    int GetRangeMax() const;
    int GetLineSize() const;
    int GetPageSize() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};
