// CListCtrl and its widget, a QListWidget that answers the LVM_* messages; image lists.
#include "Controls_p.h"

#include "Dc_p.h"
#include "Resources.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

// The images behind an HIMAGELIST. A CImageList and the list views using it share ownership, so
// the pixmaps live until the last of them lets go. The base class lets a raw handle be turned back
// into such a share.
struct CImageListData : std::enable_shared_from_this<CImageListData>
{
    int m_cx = 0;
    int m_cy = 0;
    UINT m_flags = 0;
    std::vector<QPixmap> m_images;
    // The wrapper that created the data, cleared by DeleteImageList. It is a plain pointer, so it
    // must not be left set after the wrapper is gone.
    CImageList* m_pOwner = nullptr;
};

// Works only for data already held by a shared_ptr, as CImageList::Create makes it. A null handle
// gives an empty pointer, which is how a view's image list is removed.
std::shared_ptr<CImageListData> AfxShareImageList(HIMAGELIST handle)
{
    return handle ? handle->shared_from_this() : nullptr;
}

namespace
{
class CListViewWidget;

// Holds an image number instead of an icon. The icon is looked up when the view asks for it, so
// replacing the image list or changing the number needs a repaint and no rewriting of items.
class CListViewItem : public QListWidgetItem
{
public:
    explicit CListViewItem(const QString& text) : QListWidgetItem(text) {}
    QVariant data(int role) const override;

    LPARAM m_lParam = 0;
    // An item inserted without LVIF_IMAGE keeps 0 and so shows the first image of the list in use,
    // if there is one.
    int m_nImage = 0;
};

// Answers the LVM_* messages on Qt's own item, selection and current-item state, so changes by
// mouse, keyboard and message all show up in the same place. It adds only what Qt does not hold:
// the background colour and the two image lists.
class CListViewWidget : public QListWidget, public CControlWidget
{
public:
    CListViewWidget(DWORD style, DWORD exStyle, QWidget* parent)
        : QListWidget(parent), m_dwStyle(style)
    {
        switch (style & LVS_TYPEMASK)
        {
        case LVS_ICON:
            setViewMode(QListView::IconMode);
            break;
        case LVS_SMALLICON:
            setViewMode(QListView::ListMode);
            setFlow(QListView::LeftToRight);
            setWrapping(true);
            break;
        // Any other view type becomes a single column running down. LVS_LIST alone also wraps, so
        // its items continue in a further column when the height is used up.
        default:
            setViewMode(QListView::ListMode);
            setFlow(QListView::TopToBottom);
            setWrapping((style & LVS_TYPEMASK) == LVS_LIST);
            break;
        }
        setMovement(QListView::Static);
        setResizeMode((style & LVS_AUTOARRANGE) ? QListView::Adjust : QListView::Fixed);
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSpacing(1);
        if (!(exStyle & WS_EX_CLIENTEDGE) && !(style & WS_BORDER))
        {
            setFrameShape(QFrame::NoFrame);
        }
        // The control fills its own background with its background colour.
        viewport()->setAutoFillBackground(false);
        // Starts from the palette, so LVM_GETBKCOLOR has a real colour to return before any is
        // set.
        m_bkColor = COLORREFFromColor(palette().color(QPalette::Base));
    }

    // The large list serves LVS_ICON and the small one every other view type. A missing list or a
    // number outside it gives a null icon, which CListViewItem::data turns into no decoration.
    QIcon ImageIcon(int image) const
    {
        const std::shared_ptr<CImageListData>& list =
            (m_dwStyle & LVS_TYPEMASK) == LVS_ICON ? m_pNormal : m_pSmall;
        if (!list || image < 0 || image >= static_cast<int>(list->m_images.size()))
        {
            return QIcon();
        }
        return QIcon(list->m_images[static_cast<size_t>(image)]);
    }

    LRESULT ControlMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case LVM_GETBKCOLOR:
            return static_cast<LRESULT>(m_bkColor);
        case LVM_SETBKCOLOR:
            // No repaint here: the framework's control waits for the next one, and a
            // paint handler sets the colour before the control paints.
            m_bkColor = static_cast<COLORREF>(lParam);
            return TRUE;
        case LVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(
                (static_cast<int>(wParam) == LVSIL_NORMAL ? m_pNormal : m_pSmall).get());
        case LVM_SETIMAGELIST:
            return reinterpret_cast<LRESULT>(
                SetList(static_cast<int>(wParam), reinterpret_cast<HIMAGELIST>(lParam)));
        case LVM_GETITEMCOUNT:
            return count();
        case LVM_INSERTITEM:
            return InsertItem(reinterpret_cast<const LVITEM*>(lParam));
        case LVM_SETITEM:
            return SetItem(reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEM:
            return GetItem(reinterpret_cast<LVITEM*>(lParam));
        case LVM_GETNEXTITEM:
            return NextItem(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                            static_cast<UINT>(lParam));
        case LVM_SETITEMSTATE:
        {
            auto* item = reinterpret_cast<const LVITEM*>(lParam);
            int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
            // An index of -1 addresses every item, so one message can, for example, deselect the
            // whole list. Other indexes outside the list return FALSE.
            if (index == -1)
            {
                for (int i = 0; i < count(); ++i)
                {
                    ApplyState(i, item->state, item->stateMask);
                }
                return TRUE;
            }
            if (index < 0 || index >= count())
            {
                return FALSE;
            }
            ApplyState(index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMTEXT:
        {
            auto* item = reinterpret_cast<LVITEM*>(lParam);
            int index = static_cast<int>(wParam);
            if (index < 0 || index >= count() || !item->pszText || item->cchTextMax <= 0)
            {
                return 0;
            }
            return CopyText(index, item->pszText, item->cchTextMax);
        }
        default:
            return 0;
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // CLR_NONE skips the fill and leaves what is behind the items. The painter lives in this
        // inner block because it must be finished before the base class opens its own on the same
        // viewport.
        if (m_bkColor != CLR_NONE)
        {
            QPainter painter(viewport());
            painter.fillRect(viewport()->rect(), ColorFromCOLORREF(m_bkColor));
        }
        QListWidget::paintEvent(event);
        AfxDrawListFocusFrame(this, viewport());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QListWidget::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QListWidget::focusOutEvent(event);
        viewport()->update();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QListWidget::mousePressEvent(event);
        // A click beside every item leaves none selected, as in the framework's control.
        if (event->button() == Qt::LeftButton && !itemAt(event->position().toPoint()))
        {
            clearSelection();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class goes first, so the selection is already up to date when the parent gets
        // NM_CLICK.
        QListWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
        {
            AfxNotifyParent(this, NM_CLICK);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
        {
            if (QListWidgetItem* hit = itemAt(event->position().toPoint()))
            {
                // Makes the item under the pointer the current and only selected one before the
                // parent hears NM_DBLCLK. Without this, a Ctrl+click at the start of the double
                // click could have left it deselected.
                setCurrentItem(hit, QItemSelectionModel::ClearAndSelect);
            }
        }
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
        {
            AfxNotifyParent(this, NM_DBLCLK);
        }
    }

private:
    HIMAGELIST SetList(int type, HIMAGELIST handle)
    {
        std::shared_ptr<CImageListData>& slot = type == LVSIL_NORMAL ? m_pNormal : m_pSmall;
        HIMAGELIST old = slot.get();
        // Takes a share of the data, so the view can go on drawing after the CImageList that made
        // it is deleted.
        slot = AfxShareImageList(handle);
        // Only the list that the view type draws from may set the icon size. A normal list given
        // to an LVS_LIST view compares true with false and is stored without changing the layout.
        bool inUse = (type == LVSIL_NORMAL) == ((m_dwStyle & LVS_TYPEMASK) == LVS_ICON);
        if (inUse && slot)
        {
            setIconSize(QSize(slot->m_cx, slot->m_cy));
        }
        viewport()->update();
        return old;
    }

    CListViewItem* ItemAt(int index) const
    {
        if (index < 0 || index >= count())
        {
            return nullptr;
        }
        // The downcast holds because InsertItem adds nothing but CListViewItem objects. Any new
        // way of adding items has to do the same.
        return static_cast<CListViewItem*>(item(index));
    }

    int InsertItem(const LVITEM* lv)
    {
        // Items have no sub-items here, so a nonzero iSubItem is refused; SetItem and GetItem
        // refuse it too.
        if (!lv || lv->iSubItem != 0)
        {
            return -1;
        }
        // A position outside the list moves to the nearest end: with 3 items, 10 becomes 3 and -5
        // becomes 0. The return value is therefore the real position, which may differ from the
        // one asked for.
        int index = std::clamp(lv->iItem, 0, count());
        auto* entry =
            new CListViewItem((lv->mask & LVIF_TEXT) ? ToQString(lv->pszText) : QString());
        if (lv->mask & LVIF_IMAGE)
        {
            entry->m_nImage = lv->iImage;
        }
        if (lv->mask & LVIF_PARAM)
        {
            entry->m_lParam = lv->lParam;
        }
        insertItem(index, entry);
        // Applied after insertion, because ApplyState finds the item by index and the selection
        // belongs to the view.
        if (lv->mask & LVIF_STATE)
        {
            ApplyState(index, lv->state, lv->stateMask);
        }
        return index;
    }

    BOOL SetItem(const LVITEM* lv)
    {
        CListViewItem* entry = lv ? ItemAt(lv->iItem) : nullptr;
        if (!entry || lv->iSubItem != 0)
        {
            return FALSE;
        }
        if (lv->mask & LVIF_TEXT)
        {
            entry->setText(ToQString(lv->pszText));
        }
        if (lv->mask & LVIF_IMAGE)
        {
            entry->m_nImage = lv->iImage;
            // setText tells the view about the change by itself. m_nImage is a plain member, so
            // without this update the old image would stay on screen.
            viewport()->update();
        }
        if (lv->mask & LVIF_PARAM)
        {
            entry->m_lParam = lv->lParam;
        }
        if (lv->mask & LVIF_STATE)
        {
            ApplyState(lv->iItem, lv->state, lv->stateMask);
        }
        return TRUE;
    }

    // Fills only the fields named in mask and leaves the rest of the structure alone. Text goes
    // into the caller's buffer, cut to cchTextMax; a null or empty buffer is skipped without
    // failing the call.
    BOOL GetItem(LVITEM* lv) const
    {
        CListViewItem* entry = lv ? ItemAt(lv->iItem) : nullptr;
        if (!entry || lv->iSubItem != 0)
        {
            return FALSE;
        }
        if ((lv->mask & LVIF_TEXT) && lv->pszText && lv->cchTextMax > 0)
        {
            CopyText(lv->iItem, lv->pszText, lv->cchTextMax);
        }
        if (lv->mask & LVIF_IMAGE)
        {
            lv->iImage = entry->m_nImage;
        }
        if (lv->mask & LVIF_PARAM)
        {
            lv->lParam = entry->m_lParam;
        }
        if (lv->mask & LVIF_STATE)
        {
            // Only the bits asked for in stateMask are reported, so a zero mask always reads as
            // state 0.
            lv->state = ItemState(lv->iItem) & lv->stateMask;
        }
        return TRUE;
    }

    // Copies at most size - 1 bytes and adds the terminator: "hello" with size 4 gives "hel" and
    // returns 3. A size of at least 1 and a valid index are needed, and both callers check them
    // first.
    int CopyText(int index, LPTSTR buffer, int size) const
    {
        QByteArray bytes = item(index)->text().toUtf8();
        int n = std::min(static_cast<int>(bytes.size()), size - 1);
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
        buffer[n] = '\0';
        return n;
    }

    // Worked out from Qt on each call and not stored. Only selection and focus are known, where
    // focus means the current item; other state bits read as 0.
    UINT ItemState(int index) const
    {
        CListViewItem* entry = ItemAt(index);
        if (!entry)
        {
            return 0;
        }
        UINT state = 0;
        if (entry->isSelected())
        {
            state |= LVIS_SELECTED;
        }
        if (currentItem() == entry)
        {
            state |= LVIS_FOCUSED;
        }
        return state;
    }

    // mask names the bits to change and state gives their new values. With both bits in mask and
    // only LVIS_SELECTED in state, the item is selected and loses the focus if it had it.
    void ApplyState(int index, UINT state, UINT mask)
    {
        CListViewItem* entry = ItemAt(index);
        if (!entry)
        {
            return;
        }
        if (mask & LVIS_FOCUSED)
        {
            if (state & LVIS_FOCUSED)
            {
                // NoUpdate moves the focus without touching the selection, which Qt would
                // otherwise change along with the current item.
                setCurrentItem(entry, QItemSelectionModel::NoUpdate);
            }
            else if (currentItem() == entry)
            {
                setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
            }
        }
        if (mask & LVIS_SELECTED)
        {
            if ((state & LVIS_SELECTED) && selectionMode() == QAbstractItemView::SingleSelection)
            {
                // In a single-selection list the old selection is dropped first, so at most one
                // item is selected afterwards.
                clearSelection();
            }
            entry->setSelected((state & LVIS_SELECTED) != 0);
        }
    }

    // Searches after start, so -1 begins at item 0 and a caller loops by passing the last result
    // back in. With items 1 and 3 selected, LVNI_SELECTED yields 1, then 3, then -1. When both
    // flags are given an item must meet both; with neither, the next index is returned.
    int NextItem(int start, UINT flags) const
    {
        for (int i = std::max(start + 1, 0); i < count(); ++i)
        {
            UINT state = ItemState(i);
            if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) ||
                ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)))
            {
                continue;
            }
            return i;
        }
        return -1;
    }

    DWORD m_dwStyle;
    // Used by paintEvent for the fill; CLR_NONE stands for no fill.
    COLORREF m_bkColor;
    std::shared_ptr<CImageListData> m_pSmall;
    std::shared_ptr<CImageListData> m_pNormal;
};

// Defined after CListViewWidget because it needs the complete class for the cast and for
// ImageIcon. An item that is not in a view has no list to look in and gets an empty QVariant.
// Roles other than the decoration go to the base class.
QVariant CListViewItem::data(int role) const
{
    if (role == Qt::DecorationRole)
    {
        if (auto* view = dynamic_cast<const CListViewWidget*>(listWidget()))
        {
            QIcon icon = view->ImageIcon(m_nImage);
            if (!icon.isNull())
            {
                return icon;
            }
        }
        return QVariant();
    }
    return QListWidgetItem::data(role);
}
} // namespace

QWidget* AfxCreateListViewWidget(DWORD style, DWORD exStyle, QWidget* parent)
{
    return new CListViewWidget(style, exStyle, parent);
}

// ---------------------------------------------------------------- image lists

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int /*grow*/)
{
    // Tested before the old list is dropped, so a call with a bad size leaves the existing images
    // in place.
    if (cx <= 0 || cy <= 0)
    {
        return FALSE;
    }
    DeleteImageList();
    m_pData = std::make_shared<CImageListData>();
    m_pData->m_cx = cx;
    m_pData->m_cy = cy;
    m_pData->m_flags = flags;
    // initial only reserves memory and a negative value counts as 0. The list starts empty and
    // grows as images are added.
    m_pData->m_images.reserve(static_cast<size_t>(std::max(initial, 0)));
    m_pData->m_pOwner = this;
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_pData)
    {
        return FALSE;
    }
    // Views may still share the data, so the back pointer is cleared before this share is
    // released. FromHandle then returns null for such data instead of a wrapper that has let it
    // go.
    m_pData->m_pOwner = nullptr;
    m_pData.reset();
    return TRUE;
}

int CImageList::Add(HICON icon)
{
    return icon ? AfxAddImageListIcon(*this, AfxIconFromHandle(icon)) : -1;
}

int CImageList::GetImageCount() const
{
    return m_pData ? static_cast<int>(m_pData->m_images.size()) : 0;
}

CSize CImageList::GetIconSize() const
{
    return m_pData ? CSize(m_pData->m_cx, m_pData->m_cy) : CSize();
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    // A borrowed pointer, null before Create. Code that keeps the handle should take a share
    // through AfxShareImageList.
    return m_pData.get();
}

CImageList* CImageList::FromHandle(HIMAGELIST handle)
{
    return handle ? handle->m_pOwner : nullptr;
}

int AfxAddImageListIcon(CImageList& list, const QIcon& icon)
{
    CImageListData* data = list.GetSafeHandle();
    if (!data || icon.isNull())
    {
        return -1;
    }
    QPixmap image(data->m_cx, data->m_cy);
    // A new QPixmap has undefined content, so it is filled first. Where the icon is transparent, a
    // list with ILC_MASK stays transparent and one without shows black.
    image.fill((data->m_flags & ILC_MASK) ? QColor(Qt::transparent) : QColor(Qt::black));
    {
        // The block ends the painter before the pixmap is copied into the list.
        QPainter painter(&image);
        QPixmap source = icon.pixmap(QSize(data->m_cx, data->m_cy));
        // QIcon::pixmap may return less than the size asked for. Drawing into the full rectangle
        // stretches it, so each image has the list's cell size.
        painter.drawPixmap(QRect(0, 0, data->m_cx, data->m_cy), source);
    }
    data->m_images.push_back(image);
    // The index of the image just added: the third one returns 2. Items refer to images by this
    // number.
    return static_cast<int>(data->m_images.size()) - 1;
}

QIcon AfxGetImageListIcon(const CImageList& list, int i)
{
    const CImageListData* data = list.GetSafeHandle();
    if (!data || i < 0 || i >= static_cast<int>(data->m_images.size()))
    {
        return QIcon();
    }
    return QIcon(data->m_images[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------- CListCtrl

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

QWidget* CListCtrl::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::ListView, m_dwStyle, 0, CString(), parent);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = AfxSendControlMessage(m_pWidget, message, wParam, lParam, &handled);
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}

// Values whose bit is missing from mask are ignored by the widget, so callers can pass 0 for them.
// The const_cast is only there because LVITEM serves reading and writing alike; insertion just
// reads the text.
int CListCtrl::InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image,
                          LPARAM lParam)
{
    LVITEM lv{};
    lv.mask = mask;
    lv.iItem = item;
    lv.pszText = const_cast<LPTSTR>(text);
    lv.state = state;
    lv.stateMask = stateMask;
    lv.iImage = image;
    lv.lParam = lParam;
    return InsertItem(&lv);
}

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

BOOL CListCtrl::SetItem(const LVITEM* item)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state,
                        UINT stateMask, LPARAM lParam)
{
    LVITEM lv{};
    lv.mask = mask;
    lv.iItem = item;
    lv.iSubItem = subItem;
    lv.pszText = const_cast<LPTSTR>(text);
    lv.iImage = image;
    lv.state = state;
    lv.stateMask = stateMask;
    lv.lParam = lParam;
    return SetItem(&lv);
}

BOOL CListCtrl::GetItem(LVITEM* item) const
{
    return static_cast<BOOL>(AfxSendQuery(this, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(AfxSendQuery(this, LVM_GETITEMCOUNT));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // Checked up front because LVM_GETITEMTEXT answers 0 both for a bad index and for an empty
    // text.
    if (subItem != 0 || item < 0 || item >= GetItemCount())
    {
        return CString();
    }
    // Grow the buffer until the text fits, as the framework does.
    for (int size = 256;; size *= 2)
    {
        std::string buffer(static_cast<size_t>(size), '\0');
        LVITEM lv{};
        lv.iItem = item;
        lv.pszText = buffer.data();
        lv.cchTextMax = size;
        int n = static_cast<int>(AfxSendQuery(this, LVM_GETITEMTEXT, static_cast<WPARAM>(item),
                                              reinterpret_cast<LPARAM>(&lv)));
        // A result of size - 1 may mean that the text was cut, so only a shorter one is accepted.
        // A text of 255 bytes fills the first buffer of 256 exactly, is tried again with 512, and
        // then returns 255.
        if (n < size - 1)
        {
            buffer.resize(static_cast<size_t>(n));
            return CString(buffer);
        }
    }
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = item;
    // An index out of range gives 0, the same as an item whose data was never set.
    return GetItem(&lv) ? static_cast<DWORD_PTR>(lv.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    // With only LVIF_PARAM in the mask, the null text and the zero image and state leave those
    // parts of the item as they are.
    return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

// Passing -1 as item changes all items. The index travels in wParam, so iItem and mask of the
// structure stay unset and only state and stateMask count.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM lv{};
    lv.state = state;
    lv.stateMask = mask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv)));
}

int CListCtrl::GetNextItem(int item, int flags) const
{
    return static_cast<int>(
        AfxSendQuery(this, LVM_GETNEXTITEM, static_cast<WPARAM>(item), static_cast<LPARAM>(flags)));
}

COLORREF CListCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(AfxSendQuery(this, LVM_GETBKCOLOR));
}

BOOL CListCtrl::SetBkColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int type)
{
    // A null list, or one without data, sends a null handle, which empties the slot for that type.
    auto old = reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type),
                    reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr)));
    return CImageList::FromHandle(old);
}

// Null when no list is set, and also when the CImageList has since dropped its data, even though
// the view still draws with its own share.
CImageList* CListCtrl::GetImageList(int type) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        AfxSendQuery(this, LVM_GETIMAGELIST, static_cast<WPARAM>(type))));
}
