/*
 * Ties a window to the document it shows. OnCreate adds the view to the document named in the
 * creation context, and OnDestroy, or failing that the destructor, takes it off again. An update
 * repaints the whole window, and a command is offered to the window first and to the document
 * second.
 */
#include "View.h"

#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"

#include <QWidget>

IMPLEMENT_DYNCREATE_ROOT(CView)

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument)
    {
        m_pDocument->RemoveView(this);
    }
}

CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
    {
        if (auto* frame = dynamic_cast<CFrameWnd*>(p))
        {
            return frame;
        }
    }
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& /*cs*/)
{
    return TRUE;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView* /*sender*/, LPARAM /*hint*/, void* /*hintObject*/)
{
    Invalidate(TRUE);
}

BOOL CView::OnCmdMsg(UINT id, int code)
{
    if (CWnd::OnCmdMsg(id, code))
    {
        return TRUE;
    }
    return m_pDocument && m_pDocument->OnCmdMsg(id, code);
}

int CView::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1)
    {
        return -1;
    }
    // CWnd::Create passes its context argument here, null included; a view without a document is
    // still created.
    auto* context = static_cast<CCreateContext*>(createStruct->lpCreateParams);
    if (context && context->m_pCurrentDoc)
    {
        context->m_pCurrentDoc->AddView(this);
    }
    return 0;
}

void CView::OnDestroy()
{
    if (m_pDocument)
    {
        m_pDocument->RemoveView(this);
    }
    CWnd::OnDestroy();
}
