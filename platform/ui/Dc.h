// Device contexts. Every window has one drawing layer the size of its client
// area, kept in its HDC; what CDC draws goes into that layer, which shows over
// the window's own picture (an overlay widget for ordinary windows; an OpenGL
// window composites it into the frame it presents). An HDC is a handle: what it
// holds is the window layer's own (Dc_p.h).
#pragma once

#include "Messages.h"

class CWnd;
class CDC;

struct HDC__;
using HDC = HDC__*;

class CDC
{
public:
    explicit CDC(HDC hdc = nullptr) : m_hDC(hdc) {}
    virtual ~CDC() = default;

    static CDC* FromHandle(HDC hdc);
    HDC GetSafeHdc() const { return m_hDC; }

    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    int SetBkMode(int mode);
    BOOL TextOut(int x, int y, LPCTSTR text, int count);

protected:
    HDC m_hDC;
};

// Paint bracket: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

private:
    CWnd* m_pWnd;
};
