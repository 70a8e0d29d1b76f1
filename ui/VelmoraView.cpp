#include "VelmoraView.h"

#include "Resource.h"
#include "VelmoraApp.h"

CVelmoraView::CVelmoraView() = default;

CVelmoraView::~CVelmoraView() = default;

void CVelmoraView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_WEIGHT_SLIDER2, m_weightSlider2);
    DDX_Control(pDX, IDC_WEIGHT_SLIDER1, m_weightSlider1);
    DDX_Control(pDX, IDC_WEIGHT_SLIDER0, m_weightSlider0);
    DDX_Control(pDX, IDC_BLEND_LIST, m_blendList);
    DDX_Control(pDX, IDC_CLUSTER_LIST, m_clusterList);
}

void CVelmoraView::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (code == SB_THUMBTRACK)
    {
        int slot = scrollBar == &m_weightSlider0   ? 0
                   : scrollBar == &m_weightSlider1 ? 1
                   : scrollBar == &m_weightSlider2 ? 2
                                                   : -1;
        if (slot >= 0)
        {
            // The product in double precision, stored in single.
            theApp.m_blendWeights[slot] =
                static_cast<float>(static_cast<double>(pos) * static_cast<double>(0.01f));
            m_selWnd.Invalidate(TRUE);
        }
    }
    CWnd::OnHScroll(code, pos, scrollBar);
}
