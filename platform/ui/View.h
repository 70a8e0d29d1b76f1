// CView: the frame's client window showing a document. The frame creates it by its
// run-time class; OnInitialUpdate runs after File New and File Open and, by default,
// calls OnUpdate. Commands reach the view before the document.
#pragma once

#include "RuntimeClass.h"
#include "Wnd.h"

class CDocument;
class CFrameWnd;

class CView : public CWnd
{
    DECLARE_DYNCREATE(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // The first update after File New and File Open: by default OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The view shows its document afresh: by default the whole view is repainted.
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);

    BOOL OnCmdMsg(UINT id, int code) override;
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnDestroy() override;

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
