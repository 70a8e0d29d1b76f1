#include "Dc.h"

#include "Wnd.h"

#include <QPainter>

void HDC__::EnsureLayerSize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m_layer.width() == width && m_layer.height() == height)
    {
        return;
    }
    QImage resized(width, height, QImage::Format_ARGB32_Premultiplied);
    resized.fill(Qt::transparent);
    if (!m_layer.isNull())
    {
        QPainter p(&resized);
        p.drawImage(0, 0, m_layer);
    }
    m_layer = std::move(resized);
}

QColor ColorFromCOLORREF(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF COLORREFFromColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

CDC* CDC::FromHandle(HDC hdc)
{
    if (!hdc)
    {
        return nullptr;
    }
    if (!hdc->m_pCDC)
    {
        hdc->m_pCDC = std::make_unique<CDC>(hdc);
    }
    return hdc->m_pCDC.get();
}

namespace
{
void PrepareLayer(HDC hdc)
{
    RECT client{0, 0, 1, 1};
    if (hdc->m_pWnd)
    {
        hdc->m_pWnd->GetClientRect(&client);
    }
    hdc->EnsureLayerSize(client.right, client.bottom);
    hdc->m_bLayerUsed = true;
}
} // namespace

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    if (!m_hDC || cx <= 0 || cy <= 0)
    {
        return;
    }
    PrepareLayer(m_hDC);
    QPainter p(&m_hDC->m_layer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(x, y, cx, cy, ColorFromCOLORREF(color));
    m_hDC->m_bkColor = color; // FillSolidRect leaves the background colour set
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    if (!m_hDC)
    {
        return 0;
    }
    COLORREF old = m_hDC->m_textColor;
    m_hDC->m_textColor = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    if (!m_hDC)
    {
        return 0;
    }
    COLORREF old = m_hDC->m_bkColor;
    m_hDC->m_bkColor = color;
    return old;
}

int CDC::SetBkMode(int mode)
{
    if (!m_hDC)
    {
        return 0;
    }
    int old = m_hDC->m_bkMode;
    m_hDC->m_bkMode = mode;
    return old;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count)
{
    if (!m_hDC || !text || count <= 0)
    {
        return m_hDC != nullptr;
    }
    PrepareLayer(m_hDC);
    QPainter p(&m_hDC->m_layer);
    QString s = QString::fromUtf8(text, count);
    QFontMetrics metrics = p.fontMetrics();
    if (m_hDC->m_bkMode == OPAQUE)
    {
        p.fillRect(x, y, metrics.horizontalAdvance(s), metrics.height(),
                   ColorFromCOLORREF(m_hDC->m_bkColor));
    }
    p.setPen(ColorFromCOLORREF(m_hDC->m_textColor));
    p.drawText(x, y + metrics.ascent(), s);
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) : CDC(wnd ? wnd->GetSafeHdc() : nullptr), m_pWnd(wnd)
{
    if (m_pWnd)
    {
        m_pWnd->BeginPaintBracket();
    }
}

CPaintDC::~CPaintDC()
{
    if (m_pWnd)
    {
        m_pWnd->EndPaintBracket();
    }
}
