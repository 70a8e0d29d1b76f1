// CSelWnd: the head view. Draws the application's head mesh lit and filled or as an
// unlit wireframe, each triangle and quad deformed by the weighted blend shapes; turns,
// pans and zooms the camera with Ctrl and the mouse; picks faces into the current
// cluster with Shift.
//
//   m_selWnd.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE, rect, &form, 157);
//   m_selWnd.SetMesh(theApp.m_pHeadMesh);   // borrowed: hand it null before deleting it
//   m_selWnd.Invalidate();
//
// The camera is module state (one head view exists): the drawn camera is the committed
// value plus the drag in progress; a left or right button release commits the drag. While
// a button is held the window keeps the mouse (Qt's implicit grab): moves past its edge go
// on turning the head and a release anywhere commits, so no drag outlives its button; a
// Shift move outside the window picks nothing.
//
// Units: the camera gestures measure client (logical) pixels, so a drag turns the head as
// far at every display scale; the face rectangles and PickFace use the framebuffer's
// device pixels, and a Shift move picks at the device pixel the pointer is on.
//
// Picking limits, where the design leaves them open:
// - More than kPickCandidates faces under the cursor: the candidate buffers keep the
//   kPickCandidates nearest (mean corner distance), so the pick is the nearest face as if
//   there were no limit (when none lies nearer than 1,000,000, the first face under the
//   cursor, which the buffers need not have kept); a face already in the cluster anywhere
//   under the cursor still stops the pick.
// - A corner gluProject cannot project (in the plane of the eye, or a NaN coordinate)
//   adds nothing to its face's rectangle; when the cursor cannot be unprojected (a
//   singular matrix), the candidate with the lowest face index is taken. A face with a
//   NaN corner has no mean distance: it loses to every candidate that has one.
// - A corner whose vertex index lies outside the mesh is left out of its rectangle and
//   its mean distance, and its face is not drawn.
#pragma once

#include "CVector3.h"
#include "FaceGrid.h"
#include "OpenGLWnd.h"

#include <thread>

class CMesh;

constexpr int kPickCandidates = 64;

// Sent to the parent as WM_NOTIFY each time Shift-picking has appended a face to the
// current cluster; lParam points to an NMFACEPICKED.
constexpr int SWN_FACEPICKED = 0x0A01;
struct NMFACEPICKED
{
    NMHDR hdr;
    int iFace;  // the face appended
    int iEntry; // its index in the cluster's face list
};
// Sent to the parent as WM_NOTIFY (lParam points to an NMHDR) once a sweep, at its first
// Shift move over the head while no cluster is current. A sweep lasts while the moves
// over the view come with Shift held.
constexpr int SWN_NOCLUSTER = 0x0A02;

extern CVector3 g_rotation;
extern CVector3 g_dragRotation;
extern CVector3 g_translation;
extern CVector3 g_dragTranslation;
extern int g_lastMouseX;
extern int g_lastMouseY;
extern bool g_viewChanged;

extern int g_pickCandidates[kPickCandidates];
extern float g_pickDistances[kPickCandidates];

class CSelWnd : public COpenGLWnd
{
public:
    CSelWnd();
    ~CSelWnd() override;

    void SetMesh(CMesh* mesh);
    void SetLit();
    void SetUnlit();
    void CenterView();

    void InitGL(int cx, int cy) override;
    void Render() override;

    // Face rectangles and picking.
    void RefreshFaceRects();
    // RefreshFaceRects in two halves: the matrices are captured at once and the
    // rectangles computed on a thread of their own, for Render to draw meanwhile (nothing
    // else may use the rectangles or change the mesh until Finish has returned).
    void StartRefreshFaceRects();
    void FinishRefreshFaceRects();
    float MeanDistance(double px, double py, double pz, int face);
    // x, y in device pixels, y downwards (client pixels at scale 1).
    int PickFace(int x, int y);

    // --- handlers
    void OnPaint() override;
    int OnCreate(LPCREATESTRUCT createStruct) override;
    // A new size moves every face on screen: the rectangles are made again at the next
    // frame.
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnMouseDefault(UINT flags, CPoint point);
    // The keyboard's camera, while the view has the focus: the arrows turn the head, Ctrl
    // with the arrows pans it, + and - zoom, each key as a drag of kKeyStepPixels would,
    // committed at once; Home does what the Center button does.
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    // The focus frame comes and goes with the focus.
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    static constexpr int kKeyStepPixels = 10;

    double m_modelview[16];
    double m_projection[16];
    int m_viewport[4];
    CMesh* m_pMesh;
    float m_light0Position[4];
    float m_light1Position[4];
    float m_lightAmbient[4];
    float m_lightDiffuse[4];
    int m_nFaceRects;
    RECT* m_faceRects;
    int m_bLit;
    // Whether the frame shows the clusters' colours over the head (View, Cluster Colors).
    BOOL m_bClusterColors;
    // Which rectangles may contain a point, built from m_faceRects by RefreshFaceRects;
    // whatever else writes m_faceRects must call RefreshFaceRects or clear it.
    CFaceGrid m_faceGrid;
    std::thread m_faceRectWorker;

private:
    bool CaptureFaceRectView();
    void ComputeFaceRectsAndGrid();
    void CommitDrag();
    void NotifyFacePicked(int entry);
    void NotifyParent(int code);
    void ReportFirstFrame();

    // The sweep in progress has said that no cluster is current.
    bool m_bToldNoCluster = false;
};
