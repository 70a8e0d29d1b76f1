// Contents: control widgets (list box, list view, trackbar) with their messages;
// notifications; the widget factory for templates; image lists; the control classes.
#include "Controls.h"

#include "Dc.h"
#include "Resources.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

struct CImageListData : std::enable_shared_from_this<CImageListData>
{
    int m_cx = 0;
    int m_cy = 0;
    UINT m_flags = 0;
    std::vector<QPixmap> m_images;
    CImageList* m_pOwner = nullptr;
};

namespace
{
// The property CWnd keeps a control's id in (Wnd.cpp reads the same one).
const char* const kIdProperty = "velmora.id";
const char* const kDefPushProperty = "velmora.defpush";

// A widget that answers control messages itself, so that any window object attached to
// it (a template control under DDX_Control, or one made by Create) sends them the same way.
class CControlWidget
{
public:
    virtual ~CControlWidget() = default;
    virtual LRESULT ControlMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

QString ToQString(LPCTSTR text)
{
    return QString::fromUtf8(text ? text : "");
}

CString FromQString(const QString& text)
{
    return CString(text.toUtf8().toStdString());
}

// The window object notifications name as their sender: the one attached to the control,
// or the parent's temporary object for it.
CWnd* SenderWindow(QWidget* control, CWnd* target)
{
    if (CWnd* wnd = CWnd::FromWidget(control))
    {
        return wnd;
    }
    int id = AfxGetWidgetCtrlID(control);
    return (target && id != 0) ? target->GetDlgItem(id) : nullptr;
}

void NotifyCommand(QWidget* control, UINT code)
{
    CWnd* target = AfxGetNotifyTarget(control);
    if (!target)
    {
        return;
    }
    int id = AfxGetWidgetCtrlID(control);
    CWnd* sender = SenderWindow(control, target);
    target->SendMessage(WM_COMMAND, MAKEWPARAM(id, static_cast<int>(code)),
                        reinterpret_cast<LPARAM>(sender));
}

void NotifyParent(QWidget* control, int code)
{
    CWnd* target = AfxGetNotifyTarget(control);
    if (!target)
    {
        return;
    }
    NMHDR header{SenderWindow(control, target), static_cast<UINT>(AfxGetWidgetCtrlID(control)),
                 code};
    target->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// ---------------------------------------------------------------- list box

class CListBoxWidget : public QListWidget, public CControlWidget
{
public:
    CListBoxWidget(DWORD style, QWidget* parent) : QListWidget(parent), m_dwStyle(style)
    {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
        if (!(style & WS_BORDER))
        {
            setFrameShape(QFrame::NoFrame);
        }
    }

    LRESULT ControlMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        switch (message)
        {
        case LB_ADDSTRING:
            return Insert((m_dwStyle & LBS_SORT) ? SortedPlace(reinterpret_cast<LPCTSTR>(lParam))
                                                 : count(),
                          reinterpret_cast<LPCTSTR>(lParam));
        case LB_INSERTSTRING:
            if (index < -1 || index > count())
            {
                return LB_ERR;
            }
            return Insert(index == -1 ? count() : index, reinterpret_cast<LPCTSTR>(lParam));
        case LB_DELETESTRING:
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            delete takeItem(index);
            return count();
        case LB_RESETCONTENT:
            clear();
            return LB_OKAY;
        case LB_GETCOUNT:
            return count();
        case LB_GETTEXTLEN:
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            return static_cast<LRESULT>(item(index)->text().toUtf8().size());
        case LB_GETTEXT:
        {
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            QByteArray bytes = item(index)->text().toUtf8();
            std::memcpy(reinterpret_cast<char*>(lParam), bytes.constData(),
                        static_cast<size_t>(bytes.size()) + 1);
            return bytes.size();
        }
        case LB_GETITEMDATA:
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            return static_cast<LRESULT>(item(index)->data(Qt::UserRole).toULongLong());
        case LB_SETITEMDATA:
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            item(index)->setData(Qt::UserRole,
                                 QVariant::fromValue(static_cast<qulonglong>(lParam)));
            return LB_OKAY;
        case LB_GETCURSEL:
            return currentItem() && currentItem()->isSelected() ? currentRow() : LB_ERR;
        case LB_SETCURSEL:
            if (index == -1)
            {
                clearSelection();
                return LB_ERR;
            }
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            setCurrentRow(index);
            return index;
        case LB_FINDSTRINGEXACT:
        {
            QString wanted = ToQString(reinterpret_cast<LPCTSTR>(lParam));
            int n = count();
            for (int k = 1; k <= n; ++k)
            {
                int i = ((index < 0 ? -1 : index) + k) % n;
                if (item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0)
                {
                    return i;
                }
            }
            return LB_ERR;
        }
        default:
            return 0;
        }
    }

private:
    int Insert(int index, LPCTSTR text)
    {
        auto* entry = new QListWidgetItem(ToQString(text));
        entry->setData(Qt::UserRole, QVariant::fromValue(qulonglong(0)));
        insertItem(index, entry);
        return index;
    }

    // Sorted list boxes compare without regard to case; an entry equal to others goes
    // after them.
    int SortedPlace(LPCTSTR text) const
    {
        QString s = ToQString(text);
        int n = count();
        int i = 0;
        while (i < n && item(i)->text().compare(s, Qt::CaseInsensitive) <= 0)
        {
            ++i;
        }
        return i;
    }

    DWORD m_dwStyle;
};

// ---------------------------------------------------------------- list view

class CListViewWidget;

class CListViewItem : public QListWidgetItem
{
public:
    explicit CListViewItem(const QString& text) : QListWidgetItem(text) {}
    QVariant data(int role) const override;

    LPARAM m_lParam = 0;
    int m_nImage = 0;
};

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
        m_bkColor = COLORREFFromColor(palette().color(QPalette::Base));
    }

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
        case LVM_DELETEITEM:
        {
            int index = static_cast<int>(wParam);
            if (index < 0 || index >= count())
            {
                return FALSE;
            }
            delete takeItem(index);
            return TRUE;
        }
        case LVM_DELETEALLITEMS:
            clear();
            return TRUE;
        case LVM_GETNEXTITEM:
            return NextItem(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                            static_cast<UINT>(lParam));
        case LVM_GETITEMSTATE:
            return static_cast<LRESULT>(ItemState(static_cast<int>(wParam)) &
                                        static_cast<UINT>(lParam));
        case LVM_SETITEMSTATE:
        {
            auto* item = reinterpret_cast<const LVITEM*>(lParam);
            int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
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
        if (m_bkColor != CLR_NONE)
        {
            QPainter painter(viewport());
            painter.fillRect(viewport()->rect(), ColorFromCOLORREF(m_bkColor));
        }
        QListWidget::paintEvent(event);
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
        QListWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
        {
            NotifyParent(this, NM_CLICK);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
        {
            if (QListWidgetItem* hit = itemAt(event->position().toPoint()))
            {
                setCurrentItem(hit, QItemSelectionModel::ClearAndSelect);
            }
        }
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
        {
            NotifyParent(this, NM_DBLCLK);
        }
    }

private:
    HIMAGELIST SetList(int type, HIMAGELIST handle)
    {
        std::shared_ptr<CImageListData>& slot = type == LVSIL_NORMAL ? m_pNormal : m_pSmall;
        HIMAGELIST old = slot.get();
        slot = CImageList::Share(handle);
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
        return static_cast<CListViewItem*>(item(index));
    }

    int InsertItem(const LVITEM* lv)
    {
        if (!lv || lv->iSubItem != 0)
        {
            return -1;
        }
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
            lv->state = ItemState(lv->iItem) & lv->stateMask;
        }
        return TRUE;
    }

    int CopyText(int index, LPTSTR buffer, int size) const
    {
        QByteArray bytes = item(index)->text().toUtf8();
        int n = std::min(static_cast<int>(bytes.size()), size - 1);
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
        buffer[n] = '\0';
        return n;
    }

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
                clearSelection();
            }
            entry->setSelected((state & LVIS_SELECTED) != 0);
        }
    }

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
    COLORREF m_bkColor;
    std::shared_ptr<CImageListData> m_pSmall;
    std::shared_ptr<CImageListData> m_pNormal;
};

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

// ---------------------------------------------------------------- trackbar

class CTrackbarWidget : public QSlider, public CControlWidget
{
public:
    CTrackbarWidget(DWORD style, QWidget* parent)
        : QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent)
    {
        setRange(0, 100);
        setValue(0);
        setSingleStep(1);
        setPageStep(20);
        setTracking(true);
        if (style & TBS_NOTICKS)
        {
            setTickPosition(QSlider::NoTicks);
        }
        else
        {
            setTickPosition((style & TBS_BOTH) ? QSlider::TicksBothSides : QSlider::TicksBelow);
            setTickInterval((style & TBS_AUTOTICKS) ? 1 : 100);
        }
        connect(this, &QAbstractSlider::actionTriggered, this,
                [this](int action) { OnAction(action); });
        connect(this, &QAbstractSlider::sliderReleased, this,
                [this]()
                {
                    m_bPendingEnd = false;
                    Notify(SB_THUMBPOSITION, sliderPosition());
                    Notify(SB_ENDSCROLL, 0);
                });
    }

    LRESULT ControlMessage(UINT message, WPARAM /*redraw*/, LPARAM lParam) override
    {
        switch (message)
        {
        case TBM_GETPOS:
            return sliderPosition();
        case TBM_GETRANGEMIN:
            return minimum();
        case TBM_GETRANGEMAX:
            return maximum();
        case TBM_SETPOS:
            setValue(static_cast<int>(lParam));
            return 0;
        case TBM_SETRANGE:
            setRange(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case TBM_SETRANGEMIN:
            setMinimum(static_cast<int>(lParam));
            return 0;
        case TBM_SETRANGEMAX:
            setMaximum(static_cast<int>(lParam));
            return 0;
        case TBM_GETPAGESIZE:
            return pageStep();
        case TBM_SETPAGESIZE:
        {
            int old = pageStep();
            setPageStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETLINESIZE:
            return singleStep();
        case TBM_SETLINESIZE:
        {
            int old = singleStep();
            setSingleStep(static_cast<int>(lParam));
            return old;
        }
        default:
            return 0;
        }
    }

protected:
    void keyReleaseEvent(QKeyEvent* event) override
    {
        QSlider::keyReleaseEvent(event);
        if (!event->isAutoRepeat())
        {
            EndPendingScroll();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSlider::mouseReleaseEvent(event);
        if (!isSliderDown())
        {
            EndPendingScroll();
        }
    }

    void wheelEvent(QWheelEvent* event) override
    {
        m_bInWheel = true;
        QSlider::wheelEvent(event);
        m_bInWheel = false;
        EndPendingScroll();
    }

private:
    // Qt reports an action after moving the slider position and before the value
    // follows, so a handler that reads the position sees the new one.
    void OnAction(int action)
    {
        switch (action)
        {
        case SliderSingleStepAdd:
            Step(SB_LINERIGHT);
            break;
        case SliderSingleStepSub:
            Step(SB_LINELEFT);
            break;
        case SliderPageStepAdd:
            Step(SB_PAGERIGHT);
            break;
        case SliderPageStepSub:
            Step(SB_PAGELEFT);
            break;
        case SliderToMinimum:
            Step(SB_LEFT);
            break;
        case SliderToMaximum:
            Step(SB_RIGHT);
            break;
        case SliderMove:
            if (m_bInWheel)
            {
                Step(sliderPosition() >= value() ? SB_LINERIGHT : SB_LINELEFT);
            }
            else if (isSliderDown())
            {
                Notify(SB_THUMBTRACK, sliderPosition());
            }
            break;
        default:
            break;
        }
    }

    void Step(UINT code)
    {
        m_bPendingEnd = true;
        Notify(code, 0);
    }

    void EndPendingScroll()
    {
        if (m_bPendingEnd)
        {
            m_bPendingEnd = false;
            Notify(SB_ENDSCROLL, 0);
        }
    }

    void Notify(UINT code, int pos)
    {
        if (orientation() != Qt::Horizontal)
        {
            return;
        }
        CWnd* target = AfxGetNotifyTarget(this);
        if (target)
        {
            target->OnHScroll(code, static_cast<UINT>(pos), SenderWindow(this, target));
        }
    }

    bool m_bPendingEnd = false;
    bool m_bInWheel = false;
};

// ---------------------------------------------------------------- buttons, statics, edits

QWidget* CreateButton(DWORD style, const QString& text, QWidget* parent)
{
    switch (style & BS_TYPEMASK)
    {
    case BS_GROUPBOX:
        return new QGroupBox(text, parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    {
        auto* box = new QCheckBox(text, parent);
        QObject::connect(box, &QAbstractButton::clicked, box,
                         [box]() { NotifyCommand(box, BN_CLICKED); });
        return box;
    }
    default:
    {
        auto* button = new QPushButton(text, parent);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        {
            // Qt makes some push button the default when a dialog has none; the
            // property keeps the template's choice for Enter.
            button->setProperty(kDefPushProperty, true);
            button->setDefault(true);
        }
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button]() { NotifyCommand(button, BN_CLICKED); });
        return button;
    }
    }
}

QWidget* CreateStatic(DWORD style, const QString& text, QWidget* parent)
{
    DWORD type = style & SS_TYPEMASK;
    switch (type)
    {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
    {
        auto* frame = new QFrame(parent);
        if ((style & SS_SUNKEN) || type == SS_ETCHEDFRAME)
        {
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
        else
        {
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        frame->setLineWidth(1);
        return frame;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    {
        auto* rect = new QFrame(parent);
        QPalette palette = rect->palette();
        palette.setColor(QPalette::Window, type == SS_BLACKRECT  ? QColor(Qt::black)
                                           : type == SS_GRAYRECT ? QColor(Qt::gray)
                                                                 : QColor(Qt::white));
        rect->setPalette(palette);
        rect->setAutoFillBackground(true);
        return rect;
    }
    case SS_ICON:
    {
        auto* label = new QLabel(parent);
        QString name = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
        QIcon icon = AfxLoadDialogIcon(name.toUInt());
        if (!icon.isNull())
        {
            label->setPixmap(icon.pixmap(32, 32));
        }
        return label;
    }
    default:
    {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(type != SS_LEFTNOWORDWRAP);
        Qt::Alignment horizontal = type == SS_CENTER  ? Qt::AlignHCenter
                                   : type == SS_RIGHT ? Qt::AlignRight
                                                      : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        return label;
    }
    }
}

QWidget* CreateEdit(DWORD style, DWORD exStyle, const QString& text, QWidget* parent)
{
    bool border = (style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE);
    if (style & ES_MULTILINE)
    {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly((style & ES_READONLY) != 0);
        edit->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL))
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
        if (!border)
        {
            edit->setFrameShape(QFrame::NoFrame);
        }
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly((style & ES_READONLY) != 0);
    edit->setFrame(border);
    if (style & ES_PASSWORD)
    {
        edit->setEchoMode(QLineEdit::Password);
    }
    DWORD align = style & 0x3;
    edit->setAlignment((align == ES_CENTER  ? Qt::AlignHCenter
                        : align == ES_RIGHT ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                       Qt::AlignVCenter);
    return edit;
}

LRESULT SendControl(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam, bool* handled)
{
    if (auto* control = dynamic_cast<CControlWidget*>(widget))
    {
        *handled = true;
        return control->ControlMessage(message, wParam, lParam);
    }
    *handled = false;
    return 0;
}
} // namespace

// ---------------------------------------------------------------- shared helpers

QWidget* AfxCreateControlWidget(CControlClass controlClass, DWORD style, DWORD exStyle,
                                const CString& text, QWidget* parent)
{
    QString qtext = ToQString(text.GetString());
    switch (controlClass)
    {
    case CControlClass::Button:
        return CreateButton(style, qtext, parent);
    case CControlClass::Static:
        return CreateStatic(style, qtext, parent);
    case CControlClass::Edit:
        return CreateEdit(style, exStyle, qtext, parent);
    case CControlClass::ListBox:
    case CControlClass::ListView:
    case CControlClass::Trackbar:
    {
        // These show no text; their window text is kept as the title.
        QWidget* widget = controlClass == CControlClass::ListBox
                              ? static_cast<QWidget*>(new CListBoxWidget(style, parent))
                          : controlClass == CControlClass::ListView
                              ? static_cast<QWidget*>(new CListViewWidget(style, exStyle, parent))
                              : static_cast<QWidget*>(new CTrackbarWidget(style, parent));
        widget->setWindowTitle(qtext);
        return widget;
    }
    }
    return new QWidget(parent);
}

void AfxSetWidgetCtrlID(QWidget* widget, int id)
{
    if (widget)
    {
        widget->setProperty(kIdProperty, static_cast<UINT>(id));
    }
}

int AfxGetWidgetCtrlID(QWidget* widget)
{
    if (!widget)
    {
        return 0;
    }
    QVariant id = widget->property(kIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

CString AfxGetWidgetText(const QWidget* widget)
{
    if (!widget)
    {
        return CString();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
    {
        return FromQString(edit->text());
    }
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
    {
        return FromQString(edit->toPlainText());
    }
    if (auto* label = qobject_cast<const QLabel*>(widget))
    {
        return FromQString(label->text());
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
    {
        return FromQString(button->text());
    }
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
    {
        return FromQString(group->title());
    }
    return FromQString(widget->windowTitle());
}

void AfxSetWidgetText(QWidget* widget, const CString& text)
{
    if (!widget)
    {
        return;
    }
    QString s = ToQString(text.GetString());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
    {
        edit->setText(s);
    }
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
    {
        edit->setPlainText(s);
    }
    else if (auto* label = qobject_cast<QLabel*>(widget))
    {
        label->setText(s);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    {
        button->setText(s);
    }
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
    {
        group->setTitle(s);
    }
    else
    {
        widget->setWindowTitle(s);
    }
}

BOOL AfxIsDefPushButton(const QWidget* widget)
{
    return widget && widget->property(kDefPushProperty).toBool();
}

void AfxSetDefPushButton(QWidget* widget, BOOL isDefault)
{
    if (auto* button = qobject_cast<QPushButton*>(widget))
    {
        button->setProperty(kDefPushProperty, isDefault != FALSE);
        button->setDefault(isDefault != FALSE);
    }
}

CWnd* AfxGetNotifyTarget(QWidget* control)
{
    for (QWidget* p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
    {
        if (CWnd* wnd = CWnd::FromWidget(p))
        {
            return wnd;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- image lists

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int /*grow*/)
{
    if (cx <= 0 || cy <= 0)
    {
        return FALSE;
    }
    DeleteImageList();
    m_pData = std::make_shared<CImageListData>();
    m_pData->m_cx = cx;
    m_pData->m_cy = cy;
    m_pData->m_flags = flags;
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
    m_pData->m_pOwner = nullptr;
    m_pData.reset();
    return TRUE;
}

int CImageList::Add(const QIcon& icon)
{
    if (!m_pData || icon.isNull())
    {
        return -1;
    }
    QPixmap image(m_pData->m_cx, m_pData->m_cy);
    image.fill((m_pData->m_flags & ILC_MASK) ? QColor(Qt::transparent) : QColor(Qt::black));
    {
        QPainter painter(&image);
        QPixmap source = icon.pixmap(QSize(m_pData->m_cx, m_pData->m_cy));
        painter.drawPixmap(QRect(0, 0, m_pData->m_cx, m_pData->m_cy), source);
    }
    m_pData->m_images.push_back(image);
    return static_cast<int>(m_pData->m_images.size()) - 1;
}

int CImageList::Add(HICON icon)
{
    return icon ? Add(AfxIconFromHandle(icon)) : -1;
}

int CImageList::GetImageCount() const
{
    return m_pData ? static_cast<int>(m_pData->m_images.size()) : 0;
}

CSize CImageList::GetIconSize() const
{
    return m_pData ? CSize(m_pData->m_cx, m_pData->m_cy) : CSize();
}

QIcon CImageList::ExtractIcon(int i) const
{
    if (!m_pData || i < 0 || i >= GetImageCount())
    {
        return QIcon();
    }
    return QIcon(m_pData->m_images[static_cast<size_t>(i)]);
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    return m_pData.get();
}

CImageList* CImageList::FromHandle(HIMAGELIST handle)
{
    return handle ? handle->m_pOwner : nullptr;
}

std::shared_ptr<CImageListData> CImageList::Share(HIMAGELIST handle)
{
    return handle ? handle->shared_from_this() : nullptr;
}

// ---------------------------------------------------------------- CButton, CStatic, CEdit

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, text, style, rect, parent, id))
    {
        return FALSE;
    }
    AfxSetWidgetText(m_pWidget, text);
    return TRUE;
}

QWidget* CButton::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::Button, m_dwStyle, 0, CString(), parent);
}

int CButton::GetCheck() const
{
    auto* box = qobject_cast<QAbstractButton*>(m_pWidget);
    return box && box->isCheckable() && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    if (auto* box = qobject_cast<QAbstractButton*>(m_pWidget))
    {
        if (box->isCheckable())
        {
            box->setChecked(check == BST_CHECKED);
        }
    }
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, text, style, rect, parent, id))
    {
        return FALSE;
    }
    AfxSetWidgetText(m_pWidget, text);
    return TRUE;
}

QWidget* CStatic::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::Static, m_dwStyle, 0, CString(), parent);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

QWidget* CEdit::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::Edit, m_dwStyle, 0, CString(), parent);
}

void CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_pWidget))
    {
        edit->setReadOnly(readOnly != FALSE);
    }
    else if (auto* text = qobject_cast<QPlainTextEdit*>(m_pWidget))
    {
        text->setReadOnly(readOnly != FALSE);
    }
}

BOOL CEdit::IsReadOnly() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_pWidget))
    {
        return edit->isReadOnly();
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(m_pWidget))
    {
        return text->isReadOnly();
    }
    return FALSE;
}

// ---------------------------------------------------------------- CListBox

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

QWidget* CListBox::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::ListBox, m_dwStyle, 0, CString(), parent);
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = SendControl(m_pWidget, message, wParam, lParam, &handled);
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}

int CListBox::AddString(LPCTSTR text)
{
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CListBox::InsertString(int index, LPCTSTR text)
{
    return static_cast<int>(
        SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CListBox::DeleteString(UINT index)
{
    return static_cast<int>(SendMessage(LB_DELETESTRING, index));
}

void CListBox::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}

int CListBox::GetCount() const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETCOUNT));
}

int CListBox::GetTextLen(int index) const
{
    return static_cast<int>(
        const_cast<CListBox*>(this)->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}

int CListBox::GetText(int index, CString& text) const
{
    int length = GetTextLen(index);
    if (length == LB_ERR)
    {
        text.Empty();
        return LB_ERR;
    }
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const_cast<CListBox*>(this)->SendMessage(LB_GETTEXT, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(length));
    text = CString(buffer);
    return length;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    return static_cast<DWORD_PTR>(
        const_cast<CListBox*>(this)->SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(
        SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

int CListBox::GetCurSel() const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(LB_GETCURSEL));
}

int CListBox::SetCurSel(int index)
{
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index)));
}

int CListBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    return static_cast<int>(const_cast<CListBox*>(this)->SendMessage(
        LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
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
    LRESULT result = SendControl(m_pWidget, message, wParam, lParam, &handled);
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}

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

int CListCtrl::InsertItem(int item, LPCTSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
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
    return static_cast<BOOL>(
        const_cast<CListCtrl*>(this)->SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::DeleteItem(int item)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item)));
}

BOOL CListCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETITEMCOUNT));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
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
        int n = static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(
            LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv)));
        if (n < size - 1)
        {
            buffer.resize(static_cast<size_t>(n));
            return CString(buffer);
        }
    }
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    return SetItem(item, subItem, LVIF_TEXT, text, 0, 0, 0, 0);
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = item;
    return GetItem(&lv) ? static_cast<DWORD_PTR>(lv.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return static_cast<UINT>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
}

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
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(
        LVM_GETNEXTITEM, static_cast<WPARAM>(item), static_cast<LPARAM>(flags)));
}

COLORREF CListCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETBKCOLOR));
}

BOOL CListCtrl::SetBkColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int type)
{
    auto old = reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type),
                    reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr)));
    return CImageList::FromHandle(old);
}

CImageList* CListCtrl::GetImageList(int type) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        const_cast<CListCtrl*>(this)->SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(type))));
}

// ---------------------------------------------------------------- CSliderCtrl

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

QWidget* CSliderCtrl::CreateWidget(QWidget* parent)
{
    return AfxCreateControlWidget(CControlClass::Trackbar, m_dwStyle, 0, CString(), parent);
}

LRESULT CSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = SendControl(m_pWidget, message, wParam, lParam, &handled);
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}

int CSliderCtrl::GetPos() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETPOS));
}

void CSliderCtrl::SetPos(int pos)
{
    SendMessage(TBM_SETPOS, TRUE, pos);
}

int CSliderCtrl::GetRangeMin() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMAX));
}

void CSliderCtrl::GetRange(int& min, int& max) const
{
    min = GetRangeMin();
    max = GetRangeMax();
}

void CSliderCtrl::SetRange(int min, int max, BOOL redraw)
{
    SendMessage(TBM_SETRANGE, static_cast<WPARAM>(redraw), MAKELPARAM(min, max));
}

int CSliderCtrl::GetLineSize() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETLINESIZE));
}

int CSliderCtrl::SetLineSize(int size)
{
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size));
}

int CSliderCtrl::GetPageSize() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETPAGESIZE));
}

int CSliderCtrl::SetPageSize(int size)
{
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size));
}
