// CEdit made by Create, and CScrollPane: a QScrollArea whose content widget takes the
// children.
#include "Controls.h"
#include "Controls_p.h"

#include <QScrollArea>

#include <algorithm>

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

// ES_MULTILINE is masked out of the style, so the widget is asked for as a single-line edit even
// when the caller passed that bit; m_dwStyle itself keeps it.
QWidget* CEdit::CreateWidget(QWidget* parent)
{
    QWidget* edit =
        AfxCreateControlWidget(CControlClass::Edit, m_dwStyle & ~ES_MULTILINE, 0, CString(), parent);
    if (!(m_dwStyle & WS_TABSTOP))
    {
        edit->setFocusPolicy(Qt::ClickFocus); // Tab passes it by
    }
    return edit;
}

namespace
{
// Null when the pane has no widget yet or its widget is no scroll area, so each caller tests the
// result before using it.
QScrollArea* AreaOf(const CWnd& pane)
{
    return qobject_cast<QScrollArea*>(pane.GetWidget());
}
} // namespace

BOOL CScrollPane::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id);
}

QWidget* CScrollPane::CreateWidget(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    // The area must not stretch the content to its viewport: the size given to SetContentSize
    // stays, and scroll bars appear once it exceeds the viewport, as with a content 800 high in a
    // pane 200 high.
    area->setWidgetResizable(false);
    area->setFrameShape((m_dwStyle & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    // Made without a parent because setWidget takes ownership. It starts at 0 x 0, so nothing
    // inside shows until SetContentSize gives it room.
    auto* content = new QWidget;
    content->resize(0, 0);
    area->setWidget(content);
    return area;
}

QWidget* CScrollPane::GetClientWidget() const
{
    QScrollArea* area = AreaOf(*this);
    return area ? area->widget() : nullptr;
}

void CScrollPane::SetContentSize(int cx, int cy)
{
    if (QWidget* content = GetClientWidget())
    {
        content->resize(std::max(0, cx), std::max(0, cy));
    }
}

void CScrollPane::EnsureVisible(CWnd* child)
{
    QScrollArea* area = AreaOf(*this);
    if (area && child && child->GetWidget())
    {
        // With margins of 0 the area scrolls only as far as it takes to bring the child into view.
        area->ensureWidgetVisible(child->GetWidget(), 0, 0);
    }
}

// Controls in the pane report to it, but their handlers belong to the window around it, so the
// command goes one level up. Any non-zero answer becomes TRUE; without a parent the command counts
// as not handled.
BOOL CScrollPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    return parent ? static_cast<BOOL>(parent->SendMessage(WM_COMMAND, wParam, lParam) != 0)
                  : FALSE;
}

void CScrollPane::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (CWnd* parent = GetParent())
    {
        parent->OnHScroll(code, pos, scrollBar);
    }
}
