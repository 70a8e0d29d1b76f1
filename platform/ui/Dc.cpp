/*
 * Gives each window an image that CDC calls paint into, and brings that image to the screen.
 * GetSafeHdc makes the window's HDC__ on first request; FillSolidRect and TextOut size its layer
 * to the client area, mark it used and paint with a short-lived QPainter. PresentDeviceLayer,
 * which ReleaseDC calls, then hands the layer to the OpenGL surface, to a widget that shows it
 * itself, or to an overlay child. CPaintDC only counts nested paint brackets, and closing the
 * outermost one ends an OpenGL window's paint.
 */
#include "Dc.h"
#include "Dc_p.h"

#include "GLContext_p.h"
#include "Wnd.h"

#include <QPainter>
#include <QWidget>

void HDC__::EnsureLayerSize(int width, int height)
{
    // A QImage with a zero side is null and cannot be painted on, so an empty client area still
    // gets one pixel.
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
        // Old pixels stay at the top left: going from 100x50 to 120x40 keeps 40 rows and leaves 20
        // new columns transparent. The scope ends the painter before its image is moved.
        QPainter p(&resized);
        p.drawImage(0, 0, m_layer);
    }
    m_layer = std::move(resized);
}

namespace
{
// Shows a window's device layer over the widget's own painting.
class CDeviceLayerWidget : public QWidget
{
public:
    CDeviceLayerWidget(QWidget* parent, HDC hdc) : QWidget(parent), m_hDC(hdc)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background fill, the layer's transparent pixels let the window beneath show
        // through.
        setAttribute(Qt::WA_NoSystemBackground);
        // PresentDeviceLayer finds the overlay again by this name, so the two strings must match.
        setObjectName(QStringLiteral("velmora.devicelayer"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_hDC->m_layer);
    }

public:
    QImage m_presented; // the pixels last asked to be shown (shares the layer's until it changes)

private:
    HDC m_hDC;
};
} // namespace

QColor ColorFromCOLORREF(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF COLORREFFromColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

// The HDC owns its CDC and makes it once, so repeated calls return the same pointer and callers
// must not delete it.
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
// The client rectangle's right and bottom serve as width and height; an HDC with no window gets a
// 1x1 layer.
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

// Empty text succeeds as long as there is an HDC. The count is in UTF-8 bytes, not characters.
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
    // Qt places text by its baseline while y is the top of the line: y 20 with an ascent of 10
    // draws at 30.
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

HDC CWnd::GetSafeHdc()
{
    if (!m_pOwnDC)
    {
        m_pOwnDC = std::make_unique<HDC__>();
        m_pOwnDC->m_pWnd = this;
    }
    return m_pOwnDC.get();
}

CDC* CWnd::GetDC()
{
    if (!m_pWidget)
    {
        return nullptr;
    }
    return CDC::FromHandle(GetSafeHdc());
}

// Nothing is freed here; releasing is the moment when the drawing is shown.
int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
    {
        return 0;
    }
    PresentDeviceLayer();
    return 1;
}

void CWnd::PresentDeviceLayer()
{
    if (m_pWindow)
    {
        GLPresentDeviceLayer(GetSafeHdc()); // the surface composites the layer into its frame
        return;
    }
    if (!m_pWidget || !m_pOwnDC || !m_pOwnDC->m_bLayerUsed)
    {
        return;
    }
    // Present returns false for pixels it already has, so an unchanged layer causes no repaint.
    if (auto* host = dynamic_cast<CDeviceLayerHost*>(m_pWidget))
    {
        if (host->Present(m_pOwnDC->m_layer))
        {
            m_pWidget->update();
        }
        return;
    }
    // Only direct children are searched, so a child window's own overlay is not mistaken for this
    // one.
    auto* layer = static_cast<CDeviceLayerWidget*>(m_pWidget->findChild<QWidget*>(
        QStringLiteral("velmora.devicelayer"), Qt::FindDirectChildrenOnly));
    bool fresh = !layer;
    if (fresh)
    {
        layer = new CDeviceLayerWidget(m_pWidget, m_pOwnDC.get());
    }
    QRect area(0, 0, m_pWidget->width(), m_pWidget->height());
    if (layer->geometry() != area)
    {
        layer->setGeometry(area);
    }
    // The last child is topmost; controls added after the overlay would otherwise cover it.
    if (fresh || m_pWidget->children().last() != layer)
    {
        layer->raise();
    }
    layer->show();
    // The layer is transparent, so repainting it repaints the window beneath: a window
    // that draws through GetDC in its own paint handler would otherwise be painted again
    // and again. Unchanged pixels need no repaint.
    if (fresh || layer->m_presented != m_pOwnDC->m_layer)
    {
        // This copy shares the pixels until the next drawing detaches the layer, which leaves the
        // old picture here to compare with.
        layer->m_presented = m_pOwnDC->m_layer;
        layer->update();
    }
}

void CWnd::BeginPaintBracket()
{
    ++m_nPaintDepth;
}

void CWnd::EndPaintBracket()
{
    if (m_nPaintDepth > 0)
    {
        --m_nPaintDepth;
    }
    // Two nested brackets count 2, 1, 0, and only the step to 0 ends the OpenGL paint.
    if (m_nPaintDepth == 0 && m_pWindow)
    {
        GLEndPaint(GetSafeHdc());
    }
}
