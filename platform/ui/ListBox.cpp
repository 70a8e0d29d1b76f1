// CListBox and its widget: a QListWidget that answers the LB_* messages.
#include "Controls_p.h"

#include <QListWidget>

#include <cstring>

namespace
{
// CListBox packs its calls into LB_* messages and ControlMessage carries them out on the Qt items.
// The widget keeps no list of its own: an entry's text is the item's text, and its item data sits
// under Qt::UserRole.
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
        // The cast through intptr_t keeps the sign, so an index of -1 widened to WPARAM arrives as
        // -1 again and is caught by the range checks below.
        int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        switch (message)
        {
        case LB_ADDSTRING:
            return Insert((m_dwStyle & LBS_SORT) ? SortedPlace(reinterpret_cast<LPCTSTR>(lParam))
                                                 : count(),
                          reinterpret_cast<LPCTSTR>(lParam));
        case LB_DELETESTRING:
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            // takeItem removes the entry and hands over its ownership, so it must be deleted here.
            // The result is the number left: deleting one of three entries returns 2.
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
            // Counted in UTF-8 bytes without the terminator, not in characters: "é" has length 2.
            // LB_GETTEXT copies the same bytes, so the two messages must keep the same encoding.
            return static_cast<LRESULT>(item(index)->text().toUtf8().size());
        case LB_GETTEXT:
        {
            if (index < 0 || index >= count())
            {
                return LB_ERR;
            }
            QByteArray bytes = item(index)->text().toUtf8();
            // The extra byte is the terminating zero that QByteArray keeps after its data. The
            // message carries no buffer size, so the caller must provide the LB_GETTEXTLEN result
            // plus one byte.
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
        default:
            return 0;
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QListWidget::paintEvent(event);
        // Comes after the base class has painted, so the items do not cover it.
        AfxDrawListFocusFrame(this, viewport());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QListWidget::focusInEvent(event);
        // Repaints the whole viewport on a focus change, since the focus frame is drawn from
        // paintEvent; focusOutEvent does the same.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QListWidget::focusOutEvent(event);
        viewport()->update();
    }

private:
    int Insert(int index, LPCTSTR text)
    {
        auto* entry = new QListWidgetItem(ToQString(text));
        entry->setData(Qt::UserRole, QVariant::fromValue(qulonglong(0)));
        // The list widget owns the entry from here on, until takeItem or clear removes it.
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

    // The creation style, kept because LB_ADDSTRING checks it for LBS_SORT on each insertion.
    DWORD m_dwStyle;
};
} // namespace

QWidget* AfxCreateListBoxWidget(DWORD style, QWidget* parent)
{
    return new CListBoxWidget(style, parent);
}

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
    // Zero can be a real answer, such as the count of an empty list, so the separate flag decides
    // whether the message goes on to CWnd.
    bool handled = false;
    LRESULT result = AfxSendControlMessage(m_pWidget, message, wParam, lParam, &handled);
    return handled ? result : CWnd::WindowProc(message, wParam, lParam);
}

int CListBox::AddString(LPCTSTR text)
{
    // The text is converted into a QString while the message is handled, so the pointer need only
    // be valid for the duration of the call.
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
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
    return static_cast<int>(AfxSendQuery(this, LB_GETCOUNT));
}

// Asks for the length first, then for the text. For "abc" the length is 3, the buffer gets 4 bytes
// to hold the terminator, and it is cut back to 3 before the conversion. An index out of range
// empties text and returns LB_ERR.
int CListBox::GetText(int index, CString& text) const
{
    int length = static_cast<int>(AfxSendQuery(this, LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    if (length == LB_ERR)
    {
        text.Empty();
        return LB_ERR;
    }
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    AfxSendQuery(this, LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(length));
    text = CString(buffer);
    return length;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    // An index out of range comes back as LB_ERR converted to DWORD_PTR, not as 0.
    return static_cast<DWORD_PTR>(AfxSendQuery(this, LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(
        SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
