// CVelmoraView: the main form view, on template 101. The head window fills the form's
// left; on its right stand the blend-shape list, the three weight sliders and the
// cluster list. The sliders drive the weights of blend-shape slots 0 to 2 while their
// thumbs are dragged.
//
// Built so far: the controls and the head window as members, their attachment, and
// the slider handler. The form itself (template 101, creation of the head window,
// the initial update and the commands) comes with the form view.
#pragma once

#include "BlendShapeListBox.h"
#include "ClusterListCtrl.h"
#include "Controls.h"
#include "Dialog.h"
#include "SelWnd.h"

class CVelmoraView : public CWnd
{
public:
    CVelmoraView();
    ~CVelmoraView() override;

    // Attaches the five controls of the form (1019, 1018, 1017, 1016, 1008, in this
    // order); exchanges no data. Later runs leave the attachments as they are.
    void DoDataExchange(CDataExchange* pDX);

    // --- handlers
    // A drag of slider 1017, 1018 or 1019 sets the weight of slot 0, 1 or 2 to the
    // position times 0.01 and repaints the head; every other code leaves the weights.
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

    CSliderCtrl m_weightSlider2;
    CSliderCtrl m_weightSlider1;
    CSliderCtrl m_weightSlider0;
    CBlendShapeListBox m_blendList;
    CClusterListCtrl m_clusterList;
    CSelWnd m_selWnd;
};
