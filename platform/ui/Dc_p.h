// What an HDC holds, private to platform/ and the tests (it includes Qt): the window's
// drawing layer and the drawing state that CDC keeps in it; and COLORREF in Qt's terms.
#pragma once

#include "Dc.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <memory>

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

// A control that shows its window's drawing layer itself, beneath parts of its own
// picture: the platform draws a frame static's frame after the program has filled it,
// so the fill shows inside the frame.
class CDeviceLayerHost
{
public:
    virtual ~CDeviceLayerHost() = default;
    // The client area in the widget's pixels (inside an edge the control draws around it).
    virtual QRect ClientArea() const = 0;
    // Takes the layer's pixels to show; false when they were shown already.
    bool Present(const QImage& layer)
    {
        if (m_layer == layer && !m_layer.isNull())
        {
            return false;
        }
        m_layer = layer;
        return true;
    }

protected:
    QImage m_layer;
};

QColor ColorFromCOLORREF(COLORREF color);
COLORREF COLORREFFromColor(const QColor& color);
