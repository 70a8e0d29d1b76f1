// CVelmoraView: the main form view, on template 101. The head window fills the form's
// left; on its right stand the blend-shape list with its New button, the three weight
// sliders and the cluster list with its New button. The view builds the cluster list's
// image list, hands the head mesh to the head window and carries out the commands of
// the dialog bar (Head, Disp, Center), of the form's two New buttons and of the menu
// items Face shape... and OpenGL... .
//
// Face shape keeps the old head until the dialog ends with OK and the head window has
// been given the new mesh (or none): Cancel leaves head, head window and profile as they
// were, and the head window never holds a released mesh. A file that cannot be read, or
// an empty name, leaves no head; the profile keeps the name as entered and the status
// bar says why.
//
// Export Clusters writes every cluster, in list order, to a cluster file (CClusterFile.h)
// chosen in a save dialog; Import Clusters adds a cluster file's clusters at the top of
// the list, or nothing with a message saying why. Neither touches the document, the
// head, the blend shapes or the weights.
//
// File, Export Mixed Head... (enabled while there is a head) writes the head as it is
// drawn now, every blend shape at its weight, to an OBJ file chosen in a save dialog
// (MixedHead.h says which position each vertex takes); it changes nothing in the model
// or the document, and a file that cannot be written is named in a message, with any
// earlier file of that name left as it was.
//
// Blend Shapes, Add Blend Shapes... adds a set of OBJ files as blend shapes at once
// (CBlendShapeListBox::AddBlendShapes); Blend Shape Weights opens the window with a weight
// for every blend shape (CBlendWeightsWnd), whose first three rows and the form's three
// sliders move together. Both are enabled while there is a head.
//
// OpenGL... shows the four OpenGL identification strings of the head window's context
// (vendor, renderer, version, extensions) in a message box.
//
// After each face that Shift-picking appends, the status bar's message pane shows the
// current cluster's name and its number of faces; a Shift sweep while no cluster is
// current says there, once, how to get one (kNoClusterText). The head shows the clusters'
// colours while View, Cluster Colors is checked (at start), and repaints when a cluster
// gains a face, gets another colour, is imported or becomes current.
#pragma once

#include "BlendShapeListBox.h"
#include "BlendWeightsWnd.h"
#include "ClusterListCtrl.h"
#include "Controls.h"
#include "FormView.h"
#include "SelWnd.h"

// The status bar's message for a Shift sweep over the head while no cluster is current.
// "Click": only a click makes a cluster current; a keyboard selection in the list does
// not.
inline constexpr char kNoClusterText[] =
    "Click a cluster in the list, or make one with New..., to add faces";

class CVelmoraView : public CFormView
{
    DECLARE_DYNCREATE(CVelmoraView)
public:
    CVelmoraView();
    ~CVelmoraView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    // Document updates never repaint the form.
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    BOOL OnCmdMsg(UINT id, int code) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // --- handlers
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnDestroy() override;
    void OnFaceShape();
    void OnHead();
    void OnDisp();
    void OnCenter();
    void OnNewCluster();
    void OnNewBlendShape();
    void OnOpenGLInfo();
    void OnAddBlendShapes();
    void OnBlendShapeWeights();
    // File, Export Clusters (enabled while there is a cluster) and Import Clusters.
    void OnExportClusters();
    void OnImportClusters();
    void OnExportMixedHead();
    // A drag of slider 1017, 1018 or 1019 sets the weight of slot 0, 1 or 2 to the
    // position times 0.01 and repaints the head; every other code leaves the weights.
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnFacePicked(const NMFACEPICKED& notice);
    // The cluster dialog changed a cluster (CLN_CLUSTERCHANGED).
    void OnClusterChanged();
    // View, Cluster Colors: shows or hides the clusters' colours on the head; the item is
    // checked while they show.
    void OnViewClusterColors();
    // View, Head View Fills the Window (unchecked at the first start; remembered in the
    // profile, section "View", entry "HeadViewFillsWindow"): while checked the head view
    // grows and shrinks with the frame, down to its size in the fixed form, and the
    // column of lists, sliders and buttons keeps its size and its place beside it, at the
    // right; unchecked, the form is the fixed form of template 101.
    void OnViewHeadFills();
    void OnSize(UINT type, int cx, int cy) override;
    BOOL m_bHeadViewFills = FALSE;

    CSliderCtrl m_weightSlider2;
    CSliderCtrl m_weightSlider1;
    CSliderCtrl m_weightSlider0;
    CBlendShapeListBox m_blendList;
    CClusterListCtrl m_clusterList;
    CSelWnd m_selWnd;
    CImageList* m_pImageList;
    // Made on the first Blend Shape Weights; hidden, not destroyed, when closed.
    CBlendWeightsWnd m_weightsWnd;

protected:
    // Attaches the five controls of the form (1019, 1018, 1017, 1016, 1008, in this
    // order); exchanges no data.
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Names the controls for assistive technologies where the form's texts do not.
    void NameControls();
    // The picking feedback: the cluster and its face count, in the message pane.
    void ShowPickFeedback(const Cluster* cluster);
    void SetMessageText(const CString& text);
    CString MessageText() const;

    // Sizes the form to the view or to the template, as m_bHeadViewFills says, and puts
    // the head window and the column where that size wants them.
    void LayOutForm();

    const Cluster* m_pFeedbackCluster = nullptr;
    CString m_feedbackText;
    // How far right of their template places the column's controls stand now.
    int m_nColumnShift = 0;
};
