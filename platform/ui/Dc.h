// Device contexts. Every window has one drawing layer the size of its client
// area, kept in its HDC; what CDC draws goes into that layer, which shows over
// the window's own picture (an overlay widget for ordinary windows; an OpenGL
// window composites it into the frame it presents).
#pragma once

#include "CString.h"
#include "Messages.h"

#include <QImage>

#include <memory>

class CWnd;
class CDC;

struct HDC__;
using HDC = HDC__*;

struct HDC__
{
    CWnd* m_pWnd = nullptr;
    QImage m_layer;            // ARGB32 premultiplied; transparent where nothing was drawn
    bool m_bLayerUsed = false; // anything drawn since the window was created
    COLORREF m_textColor = 0x00000000;
    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = 0x00FFFFFF;
    std::unique_ptr<CDC> m_pCDC;

    // Makes the layer match the window's client size, keeping what fits.
    void EnsureLayerSize(int width, int height);
};

class CDC
{
public:
    explicit CDC(HDC hdc = nullptr) : m_hDC(hdc) {}
    virtual ~CDC() = default;

    static CDC* FromHandle(HDC hdc);
    HDC GetSafeHdc() const { return m_hDC; }

    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    BOOL TextOut(int x, int y, LPCTSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text)
    {
        return TextOut(x, y, text, text.GetLength());
    }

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

QColor ColorFromCOLORREF(COLORREF color);
COLORREF COLORREFFromColor(const QColor& color);
