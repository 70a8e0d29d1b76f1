/*
 * Connects the form's controls to the model that theApp holds: the head mesh, the blend shapes
 * with their weights, and the clusters. Commands come in through OnCmdMsg, control notifications
 * through OnNotify and slider drags through OnHScroll; a handler that alters the head's look makes
 * its change and has m_selWnd repainted. OnCreate makes the head window, and OnInitialUpdate later
 * gives it the mesh, lays out the form and ties the sliders to the weights window. Outcomes are
 * reported in the frame's message pane or in a message box.
 */
#include "VelmoraView.h"

#include "Profile.h"

#include "Bars.h"
#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "Cluster.h"
#include "CClusterFile.h"
#include "CommandIds.h"
#include "CommandMap.h"
#include "CommonDialogs.h"
#include "FrameWnd.h"
#include "GLContext.h"
#include "HeadShapeDlg.h"
#include "MessageBox.h"
#include "ReadSummary.h"
#include "Resource.h"
#include "SaveFile.h"
#include "VelmoraApp.h"

#include <cmath>

namespace
{
// Where View, Head View Fills the Window is remembered.
const char kViewSection[] = "View";
const char kHeadFillsEntry[] = "HeadViewFillsWindow";

const char kClusterFileFilter[] = "Cluster files (*.json)|*.json|All Files (*.*)|*.*||";

void ExportClusters(CVelmoraView& view, UINT /*id*/)
{
    view.OnExportClusters();
}

// Tells the command map whether Export Clusters is enabled; with an empty cluster array it is not.
BOOL HasClusters(const CVelmoraView& /*view*/, UINT /*id*/)
{
    return theApp.m_clusters.GetSize() > 0;
}

// A weight slider's tip: the blend shape of its slot and the weight it drives ("Jaw open:
// 0.65"), or "no blend shape" while the slot has none.
CString SliderTip(int slot)
{
    // Shape and weight are looked up only past this test. With two shapes loaded, slot 2 gets the
    // fixed text.
    if (slot >= theApp.m_blendShapes.GetSize())
    {
        return "no blend shape";
    }
    const auto* shape = static_cast<const BlendShape*>(theApp.m_blendShapes[slot]);
    // Two decimals with a point in every locale.
    const double weight = theApp.m_blendWeights[slot];
    // Rounding to whole hundredths first lets quotient and remainder supply the two parts and
    // keeps the carry right: 0.996 gives 100 and so "1.00", where separate handling of the
    // fraction could show "0.100".
    const long long hundredths = std::llround(std::fabs(weight) * 100.0);
    CString tip;
    // The sign is added apart from the digits, since the quotient of -0.65 would be 0 and lose it.
    // It is left out when the weight rounds to nothing, so -0.001 reads "0.00".
    tip.Format("%s: %s%lld.%02lld", shape->m_name.GetString(),
               weight < 0.0 && hundredths > 0 ? "-" : "", hundredths / 100, hundredths % 100);
    return tip;
}

// Only exactly 1 takes the singular, so 0 gives "0 clusters".
CString Counted(long long n, const char* one, const char* many)
{
    CString text;
    text.Format("%lld %s", n, n == 1 ? one : many);
    return text;
}
} // namespace

IMPLEMENT_DYNCREATE(CVelmoraView, CFormView)

CVelmoraView::CVelmoraView() : CFormView(IDD_VELMORA_FORM), m_pImageList(nullptr) {}

CVelmoraView::~CVelmoraView()
{
    // The base destructor could only reach CWnd::OnDestroy: the members still exist here.
    if (IsWindow())
    {
        DestroyWindow();
    }
    // After OnDestroy the pointer is already null and this does nothing; it frees the image list
    // of a view whose OnDestroy did not run.
    delete m_pImageList;
    m_pImageList = nullptr;
}

BOOL CVelmoraView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The call names CView, so an override in CFormView would not run from here.
    return CView::PreCreateWindow(cs);
}

void CVelmoraView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEIGHT_SLIDER2, m_weightSlider2);
    DDX_Control(pDX, IDC_WEIGHT_SLIDER1, m_weightSlider1);
    DDX_Control(pDX, IDC_WEIGHT_SLIDER0, m_weightSlider0);
    DDX_Control(pDX, IDC_BLEND_LIST, m_blendList);
    DDX_Control(pDX, IDC_CLUSTER_LIST, m_clusterList);
}

int CVelmoraView::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CFormView::OnCreate(createStruct) == -1)
    {
        return -1;
    }
    // The form has the template's size here; the head window keeps this rectangle.
    CRect client;
    GetClientRect(&client);
    // The head window leaves 155 pixels at the right for the column and 15 at the bottom: a client
    // area of 600 by 400 gives a rectangle from (10, 15) to (445, 385). LayOutForm uses the same
    // four numbers, so the two places must change together.
    m_selWnd.Create(nullptr, "Sel window", WS_CHILD | WS_VISIBLE,
                    CRect(10, 15, client.right - 155, client.bottom - 15), this, IDC_SEL_WINDOW,
                    nullptr);
    // The rectangle is in pixels and the form's column in dialog units: with a wide
    // dialog font the column begins left of the head window's right edge. The controls
    // stay on top there, as the form's later children.
    m_selWnd.SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_selWnd.Invalidate(TRUE);
    return 0;
}

void CVelmoraView::OnDestroy()
{
    // The weights window was handed the list and the sliders by Attach, so it is closed before the
    // base class takes the form down.
    if (m_weightsWnd.IsWindow())
    {
        m_weightsWnd.DestroyWindow();
    }
    CFormView::OnDestroy();
    delete m_pImageList;
    // The destructor deletes the same pointer; without the null it would free the list twice.
    m_pImageList = nullptr;
}

void CVelmoraView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();

    CFrameWnd* frame = GetParentFrame();
    // Each pass lays out the frame and then fits it to the form, so the second layout already
    // works with the size that the first fit produced.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (frame)
        {
            frame->RecalcLayout(TRUE);
        }
        ResizeParentToFit(FALSE);
    }

    // The mesh may be null, which stands for no head; OnFaceShape passes null to SetMesh in the
    // same way.
    m_selWnd.SetMesh(theApp.m_pHeadMesh);
    m_selWnd.Invalidate(TRUE);
    // Read before LayOutForm, which sizes the form by this flag. Any value but "1", the default
    // for a missing entry included, means the fixed form.
    m_bHeadViewFills = CProfile::GetProfileString(kViewSection, kHeadFillsEntry, "0") == "1";
    LayOutForm();

    // If this handler runs again, the member already holds a list; the old pointer is kept here so
    // that it can be deleted and not lost.
    CImageList* earlier = m_pImageList;
    m_pImageList = new CImageList;
    m_pImageList->Create(32, 32, ILC_MASK, 4, 4);
    delete earlier;
    CWinApp* app = AfxGetApp();
    // The order of the two calls decides the image indices: IDI_CLUSTER comes first,
    // IDI_CLUSTER_CURRENT second. Swapping them would swap the icons in the list.
    m_pImageList->Add(app ? app->LoadIcon(IDI_CLUSTER) : nullptr);
    m_pImageList->Add(app ? app->LoadIcon(IDI_CLUSTER_CURRENT) : nullptr);
    // The control is given only the handle; the image list object stays with the view, which
    // deletes it.
    m_clusterList.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL,
                              reinterpret_cast<LPARAM>(m_pImageList->GetSafeHandle()));

    m_blendList.Invalidate(TRUE);

    // The array's order is the slot order. OnHScroll maps the same sliders to the same slots, so
    // both must agree.
    CSliderCtrl* sliders[3] = {&m_weightSlider0, &m_weightSlider1, &m_weightSlider2};
    for (int slot = 0; slot < 3; ++slot)
    {
        // The lambda keeps a copy of the slot number and builds the text when it is called, so a
        // tip follows later changes of shape and weight.
        sliders[slot]->SetToolTipSource([slot] { return SliderTip(slot); });
    }
    // The callback gives the weights window a way to repaint the head. It holds a plain pointer to
    // the view, which also owns the weights window as a member.
    m_weightsWnd.Attach(&m_blendList, sliders, [this] { m_selWnd.Invalidate(TRUE); });
    // Whichever slot was filled, the window is refreshed as a whole. The call below does the same
    // once for shapes that are there already.
    m_blendList.SetAddedHandler([this](int /*slot*/) { m_weightsWnd.Refresh(); });
    m_weightsWnd.Refresh();
    NameControls();
}

void CVelmoraView::NameControls()
{
    // The lists and sliders follow no label of their own in the form's tab order.
    m_blendList.SetAccessibleName("Blend shapes");
    m_clusterList.SetAccessibleName("Clusters");
    m_weightSlider0.SetAccessibleName("Weight of blend shape 1");
    m_weightSlider1.SetAccessibleName("Weight of blend shape 2");
    m_weightSlider2.SetAccessibleName("Weight of blend shape 3");
    // Both New buttons read "New...": each is named by its prompt's short form and
    // described by the prompt.
    for (UINT id : {IDC_NEW_BLEND_SHAPE, IDC_NEW_CLUSTER})
    {
        CWnd* button = GetDlgItem(static_cast<int>(id));
        const CString prompt = AfxLoadString(id);
        // The string with the button's id has two parts, the long prompt before the line feed and
        // the short form after it. "Make a new cluster\nNew cluster" would give the name "New
        // cluster" and the longer text as description; a string without a line feed leaves the
        // button as it is.
        const int lf = prompt.Find('\n');
        if (button && lf >= 0)
        {
            button->SetAccessibleName(prompt.Mid(lf + 1));
            button->SetAccessibleDescription(prompt.Left(lf));
        }
    }
}

void CVelmoraView::OnUpdate(CView* /*sender*/, LPARAM /*hint*/, void* /*hintObject*/) {}

BOOL CVelmoraView::OnCmdMsg(UINT id, int code)
{
    // A row holds an id, a handler and, where needed, a function that says whether the command is
    // enabled. The table is static and so built once, at the first command, which is why its
    // lambdas capture nothing and are given the view as an argument.
    static const CCommandMap<CVelmoraView> kCommands = {
        {ID_FACE_SHAPE, &CVelmoraView::OnFaceShape},
        {IDC_HEAD, &CVelmoraView::OnHead},
        {IDC_DISP, &CVelmoraView::OnDisp},
        {IDC_CENTER, &CVelmoraView::OnCenter},
        {IDC_NEW_CLUSTER, &CVelmoraView::OnNewCluster},
        {IDC_NEW_BLEND_SHAPE, &CVelmoraView::OnNewBlendShape},
        {ID_OPENGL_INFO, &CVelmoraView::OnOpenGLInfo},
        {ID_FILE_EXPORT_CLUSTERS, &ExportClusters, &HasClusters},
        {ID_FILE_IMPORT_CLUSTERS, &CVelmoraView::OnImportClusters},
        {ID_VIEW_CLUSTER_COLORS, &CVelmoraView::OnViewClusterColors},
        {ID_VIEW_HEAD_FILLS, &CVelmoraView::OnViewHeadFills},
        {ID_FILE_EXPORT_MIXED_HEAD, [](CVelmoraView& view, UINT) { view.OnExportMixedHead(); },
         [](const CVelmoraView&, UINT) -> BOOL { return theApp.m_pHeadMesh != nullptr; }},
        {ID_BLEND_ADD_SHAPES, [](CVelmoraView& view, UINT) { view.OnAddBlendShapes(); },
         [](const CVelmoraView&, UINT) -> BOOL { return theApp.m_pHeadMesh != nullptr; }},
        {ID_BLEND_WEIGHTS, &CVelmoraView::OnBlendShapeWeights},
    };
    // The base class is asked only about commands that the table did not handle.
    return kCommands.Dispatch(*this, id, code) || CFormView::OnCmdMsg(id, code);
}

BOOL CVelmoraView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The sender is compared as a window object's address, so the same code from another control
    // goes on to the base class.
    if (header && header->code == SWN_FACEPICKED && header->hwndFrom == &m_selWnd)
    {
        // Only after code and sender have matched is lParam read as the longer structure.
        OnFacePicked(*reinterpret_cast<NMFACEPICKED*>(lParam));
        *result = 0;
        return TRUE;
    }
    if (header && header->code == SWN_NOCLUSTER && header->hwndFrom == &m_selWnd)
    {
        SetMessageText(kNoClusterText);
        *result = 0;
        return TRUE;
    }
    if (header && header->code == CLN_CLUSTERCHANGED && header->hwndFrom == &m_clusterList)
    {
        OnClusterChanged();
        *result = 0;
        return TRUE;
    }
    if (header && header->code == CLN_CURRENTCHANGED && header->hwndFrom == &m_clusterList)
    {
        // The current cluster stands out on the head.
        m_selWnd.Invalidate(TRUE);
        *result = 0;
        return TRUE;
    }
    return CFormView::OnNotify(wParam, lParam, result);
}

void CVelmoraView::OnFaceShape()
{
    CHeadShapeDlg dlg(nullptr);
    // The dialog comes before any reading, so a cancelled one has touched nothing.
    if (dlg.DoModal() != IDOK)
    {
        return; // head, head window and profile stay as they were
    }
    CObjReader* reader = new CObjReader;
    reader->Load(dlg.m_fileName);
    // Detach hands the mesh over, so it outlives the reader. Error text, memory flag and summary
    // are taken from the reader before it is deleted.
    CMesh* head = reader->Detach();
    CString readError = reader->m_error;
    const bool outOfMemory = reader->m_bOutOfMemory;
    CString text = head ? HeadReadText(dlg.m_fileName, *reader, *head) : CString();
    delete reader;
    if (outOfMemory)
    {
        // Nothing the user had is given up for a head that cannot be held: the head, the
        // head window and the setting stay as they were.
        AfxMessageBox(CString("The head was not replaced: " + readError + "."),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    theApp.WriteFaceShapeName(dlg.m_fileName);
    // Asked right after the write it concerns. A failed write costs only the remembered name: the
    // head is still replaced below.
    if (CProfile::LastWriteFailed())
    {
        AfxMessageBox(CString("The head shape could not be stored for the next start: " +
                              CProfile::LastError()),
                      MB_OK | MB_ICONWARNING);
    }

    // The head window lets go of the old head before the application releases it.
    const int misfits = theApp.FitBlendShapes(head);
    m_selWnd.SetMesh(head);
    theApp.ReleaseHeadMesh();
    // Set only after ReleaseHeadMesh, so that the release concerns the old mesh and not the one
    // just read. The path is emptied along with a missing head, so the two describe the same
    // state.
    theApp.m_pHeadMesh = head;
    theApp.m_headPath = head ? dlg.m_fileName : CString();
    m_selWnd.Invalidate(TRUE);
    m_weightsWnd.Refresh();

    if (head)
    {
        // The note follows the read summary after a semicolon, or stands alone if there is none.
        // If both are empty, the pane goes back to its idle text.
        if (misfits > 0)
        {
            CString note;
            note.Format(misfits == 1 ? "%d blend shape was made for a head of another vertex "
                                       "count and does not move this one"
                                     : "%d blend shapes were made for a head of another vertex "
                                       "count and do not move this one",
                        misfits);
            text = text.IsEmpty() ? note : text + "; " + note;
        }
        SetMessageText(text.IsEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : text);
    }
    else if (dlg.m_fileName.IsEmpty())
    {
        SetMessageText("No head: no OBJ file was named");
    }
    else
    {
        // A reader that gave no reason still leads to a message that names the file.
        SetMessageText(readError.IsEmpty()
                           ? CString("No head: \"" + dlg.m_fileName + "\" could not be read")
                           : CString("No head: " + readError));
    }
}

void CVelmoraView::OnHead()
{
    OnFaceShape();
}

void CVelmoraView::OnDisp()
{
    // The mode is tested before it is toggled, so the test sees the mode being left: nonzero calls
    // SetLit, zero SetUnlit. Toggling first would exchange the two.
    if (theApp.GetDisplayMode() != 0)
    {
        m_selWnd.SetLit();
    }
    else
    {
        m_selWnd.SetUnlit();
    }
    theApp.ToggleDisplayMode();
    m_selWnd.Invalidate(TRUE);
}

void CVelmoraView::OnCenter()
{
    m_selWnd.CenterView();
    m_selWnd.Invalidate(TRUE);
}

void CVelmoraView::OnNewCluster()
{
    m_clusterList.NewCluster();
}

void CVelmoraView::OnExportClusters()
{
    // The entries are collected once, before the dialog; the bytes written and the count reported
    // at the end both come from this vector.
    const std::vector<CClusterFileEntry> clusters = m_clusterList.GetClusterEntries();
    CClusterFile file;
    std::string bytes;
    // A file that could not be written is never asked for.
    if (!file.Write(theApp.m_pHeadMesh, theApp.m_headPath, clusters, bytes))
    {
        AfxMessageBox(CString("Cannot export the clusters: " + file.m_error + "."),
                      MB_OK | MB_ICONERROR);
        return;
    }
    CFileDialog dlg(FALSE, "json", nullptr,
                    OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kClusterFileFilter,
                    this);
    dlg.m_ofn.lpstrTitle = "Export Clusters";
    dlg.m_ofn.lpstrInitialDir = theApp.FileDialogFolder(CVelmoraApp::EFileKind::ClusterFile);
    if (dlg.DoModal() != IDOK)
    {
        return;
    }
    const CString path = dlg.GetPathName();
    // Remembered before the save is tried, so the folder is kept even if writing fails.
    theApp.RememberFileFolder(CVelmoraApp::EFileKind::ClusterFile, path);
    CFileException error;
    if (!AfxSaveFile(path, bytes, &error))
    {
        AfxMessageBox(CString("Cannot export the clusters. " + error.GetErrorMessage() + "."),
                      MB_OK | MB_ICONERROR);
        return;
    }
    SetMessageText(CString("Exported " +
                           Counted(static_cast<long long>(clusters.size()), "cluster", "clusters") +
                           " to " + path));
}

void CVelmoraView::OnImportClusters()
{
    CFileDialog dlg(TRUE, "json", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kClusterFileFilter,
                    this);
    dlg.m_ofn.lpstrTitle = "Import Clusters";
    dlg.m_ofn.lpstrInitialDir = theApp.FileDialogFolder(CVelmoraApp::EFileKind::ClusterFile);
    if (dlg.DoModal() != IDOK)
    {
        return;
    }
    const CString path = dlg.GetPathName();
    theApp.RememberFileFolder(CVelmoraApp::EFileKind::ClusterFile, path);
    CClusterFile file;
    CString problem;
    // The first failing test sets the problem and skips the rest: no head, then a file that cannot
    // be loaded or does not fit the head, then a list that cannot take the clusters. AddClusters
    // comes last because it is the step that changes the list.
    if (!theApp.m_pHeadMesh)
    {
        problem = CString(path + ": there is no head to match its clusters with");
    }
    else if (!file.Load(path) || !file.Fits(theApp.m_pHeadMesh))
    {
        problem = file.GetErrorMessage();
    }
    else if (!m_clusterList.AddClusters(file.m_clusters))
    {
        problem = CString(path + ": there is not enough memory for its clusters");
    }
    if (!problem.IsEmpty())
    {
        AfxMessageBox(CString("Cannot import the clusters. " + problem + "."),
                      MB_OK | MB_ICONERROR);
        return;
    }
    m_selWnd.Invalidate(TRUE);
    // Faces are summed over the clusters, so one that belongs to two of them counts twice:
    // clusters of 10 and 5 faces report 15.
    long long faces = 0;
    for (const CClusterFileEntry& entry : file.m_clusters)
    {
        faces += static_cast<long long>(entry.m_faces.size());
    }
    SetMessageText(
        CString("Imported " +
                Counted(static_cast<long long>(file.m_clusters.size()), "cluster", "clusters") +
                " (" + Counted(faces, "face", "faces") + ") from " + path));
}

void CVelmoraView::OnViewClusterColors()
{
    // CMainFrame::GetCommandState reads this same flag for the menu's check mark, so nothing else
    // has to be updated.
    m_selWnd.m_bClusterColors = !m_selWnd.m_bClusterColors;
    m_selWnd.Invalidate(TRUE);
}

void CVelmoraView::OnViewHeadFills()
{
    m_bHeadViewFills = !m_bHeadViewFills;
    CProfile::WriteProfileString(kViewSection, kHeadFillsEntry, m_bHeadViewFills ? "1" : "0");
    // Needed in both directions: once the flag is off, OnSize no longer lays out the form, so this
    // call is what brings back the fixed one.
    LayOutForm();
}

void CVelmoraView::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    if (m_bHeadViewFills)
    {
        LayOutForm();
    }
}

void CVelmoraView::LayOutForm()
{
    // A call before the head window exists, or after it has gone, changes nothing.
    if (!IsWindow() || !m_selWnd.IsWindow())
    {
        return;
    }
    const CSize total = GetTotalSize();
    const CSize form = FitFormToView(m_bHeadViewFills);
    // The column keeps its distance from the form's right edge.
    const int shift = form.cx - total.cx;
    // The children move by the difference between the new shift and the one already applied. With
    // a total width of 600 and a form of 700 the shift is 100; a column standing at 60 moves 40
    // more. Back at 600 the shift is 0 and the move -100, so repeated calls do not add up.
    if (shift != m_nColumnShift)
    {
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow())
        {
            // The head window is a child of the form too, but it grows instead of moving and is
            // placed below.
            if (child->GetWidget() == m_selWnd.GetWidget())
            {
                continue;
            }
            CRect r;
            child->GetWindowRect(&r);
            // GetWindowRect gives screen coordinates, while a child is positioned in those of its
            // parent.
            ScreenToClient(&r);
            child->SetWindowPos(nullptr, r.left + shift - m_nColumnShift, r.top, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_nColumnShift = shift;
    }
    // The head window's rectangle of the fixed form, grown by what the form has grown.
    CRect head(10, 15, form.cx - 155, form.cy - 15);
    CRect now;
    m_selWnd.GetWindowRect(&now);
    ScreenToClient(&now);
    // An unchanged rectangle causes neither a move nor a repaint.
    if (now.left != head.left || now.top != head.top || now.right != head.right ||
        now.bottom != head.bottom)
    {
        m_selWnd.MoveWindow(&head, TRUE);
        m_selWnd.Invalidate(TRUE);
    }
}

void CVelmoraView::OnNewBlendShape()
{
    m_blendList.NewBlendShape();
}

void CVelmoraView::OnAddBlendShapes()
{
    m_blendList.AddBlendShapes();
}

void CVelmoraView::OnBlendShapeWeights()
{
    m_weightsWnd.Open(GetParentFrame());
}

void CVelmoraView::OnOpenGLInfo()
{
    if (!m_selWnd.m_hRC)
    {
        MessageBox("The head window has no OpenGL context, so there is no OpenGL "
                   "implementation to describe.",
                   "OpenGL", MB_OK | MB_ICONWARNING);
        return;
    }
    // The strings are those of the current context, so the head window's own is made current
    // before they are read.
    wglMakeCurrent(m_selWnd.m_hDC, m_selWnd.m_hRC);
    CString vendor;
    CString renderer;
    CString version;
    CString extensions;
    m_selWnd.GetGLInfo(vendor, renderer, version, extensions);
    // The extensions, some hundreds of them, one a line in the box's details, which
    // scroll: the box itself stays a few lines high.
    int count = 0;
    CString list;
    for (int i = 0, n = extensions.GetLength(); i < n; ++i)
    {
        const char c = extensions.GetAt(i);
        if (c == ' ')
        {
            continue;
        }
        // A name starts at a character that is first in the string or follows a space. The line
        // break goes before each name except the first, so repeated or trailing spaces make no
        // empty lines: "GL_A  GL_B " gives two lines and a count of 2.
        if (i == 0 || extensions.GetAt(i - 1) == ' ')
        {
            if (count++ > 0)
            {
                list += '\n';
            }
        }
        list += c;
    }
    CString text;
    text.Format("Vendor: %s\nRenderer: %s\nVersion: %s\n\nExtensions: %d", vendor.GetString(),
                renderer.GetString(), version.GetString(), count);
    AfxShowMessageBox(this, text, "OpenGL", MB_OK | MB_ICONINFORMATION, list);
}

void CVelmoraView::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (code == SB_THUMBTRACK)
    {
        // Any other scroll bar gives -1, which keeps it from indexing the weights.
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
            // The weights window has its own row for this slot, and the drag changed the weight
            // without it. Position 65, for example, has just stored 0.65.
            m_weightsWnd.WeightChanged(slot);
        }
    }
    CFormView::OnHScroll(code, pos, scrollBar);
}

void CVelmoraView::OnFacePicked(const NMFACEPICKED& /*notice*/)
{
    const Cluster* cluster = theApp.m_pCurrentCluster;
    // The notice itself is not used: the feedback describes the current cluster, and with none the
    // pane keeps its text.
    if (!cluster)
    {
        return;
    }
    ShowPickFeedback(cluster);
}

void CVelmoraView::OnClusterChanged()
{
    // A new colour shows on the head at once.
    m_selWnd.Invalidate(TRUE);
    // The feedback names the cluster as it is now, while it still shows.
    if (m_pFeedbackCluster && !m_feedbackText.IsEmpty() && MessageText() == m_feedbackText)
    {
        // Writes the line anew and stores it for the next comparison: renaming A to B turns
        // "Cluster A: 3 faces" into "Cluster B: 3 faces". If another message has replaced the
        // feedback, the test above fails and that message stays.
        ShowPickFeedback(m_pFeedbackCluster);
    }
}

void CVelmoraView::ShowPickFeedback(const Cluster* cluster)
{
    const int faces = cluster->m_faces.GetSize();
    CString text;
    text.Format("Cluster %s: %d %s", cluster->m_name.GetString(), faces,
                faces == 1 ? "face" : "faces");
    // Cluster and exact text are both kept, because OnClusterChanged compares the text with the
    // pane to learn whether the feedback still shows. The pointer does not own the cluster.
    m_pFeedbackCluster = cluster;
    m_feedbackText = text;
    SetMessageText(text);
}

void CVelmoraView::SetMessageText(const CString& text)
{
    if (CFrameWnd* frame = GetParentFrame())
    {
        frame->SetMessageText(text);
    }
}

CString CVelmoraView::MessageText() const
{
    CFrameWnd* frame = GetParentFrame();
    auto* bar = frame ? dynamic_cast<CStatusBar*>(frame->GetMessageBar()) : nullptr;
    // Without a frame or a status bar the result is empty. OnClusterChanged asks for a feedback
    // text that is not empty, so this result cannot match it.
    return bar ? bar->GetPaneText(0) : CString();
}
