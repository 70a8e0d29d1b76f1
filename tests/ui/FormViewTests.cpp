// The main form view in the real frame: its controls and head window where template 101
// puts them, the initial update (fitting the frame, the head, the image list), scrolling,
// the commands (Face shape, Head, Disp, Center, the two New buttons, OpenGL...) and the
// status bar's feedback while faces are picked.
#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "Cluster.h"
#include "CommandIds.h"
#include "Controls_p.h"
#include "Dialog.h"
#include "DialogTemplate_p.h"
#include "DocTemplate.h"
#include "EventPump.h"
#include "FormView_p.h"
#include "GLContext.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ModalSeam.h"
#include "NeedsDisplay.h"
#include "Profile.h"
#include "Resource.h"
#include "Resources.h"
#include "TestFiles.h"
#include "VelmoraApp.h"
#include "VelmoraDoc.h"
#include "VelmoraResources.h"
#include "VelmoraView.h"
#include "WidgetProbes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Two quads side by side, 2 units high: faces with rectangles of their own on screen.
const char* const kHeadObj = "v -2 -1 0\nv -0.2 -1 0\nv -0.2 1 0\nv -2 1 0\n"
                             "v 0.2 -1 0\nv 2 -1 0\nv 2 1 0\nv 0.2 1 0\n"
                             "vn 0 0 1\n"
                             "f 1//1 2//1 3//1 4//1\nf 5//1 6//1 7//1 8//1\n";
// The same head with vertex 1 moved: a blend shape of it.
const char* const kHeadRaisedObj = "v -2 -1 1\nv -0.2 -1 0\nv -0.2 1 0\nv -2 1 0\n"
                                   "v 0.2 -1 0\nv 2 -1 0\nv 2 1 0\nv 0.2 1 0\n"
                                   "vn 0 0 1\n"
                                   "f 1//1 2//1 3//1 4//1\nf 5//1 6//1 7//1 8//1\n";
// Another head: three quads, 12 vertices, 6 units high.
const char* const kOtherHeadObj = "v -3 -3 0\nv -1.2 -3 0\nv -1.2 3 0\nv -3 3 0\n"
                                  "v -0.8 -3 0\nv 0.8 -3 0\nv 0.8 3 0\nv -0.8 3 0\n"
                                  "v 1.2 -3 0\nv 3 -3 0\nv 3 3 0\nv 1.2 3 0\n"
                                  "vn 0 0 1\n"
                                  "f 1//1 2//1 3//1 4//1\nf 5//1 6//1 7//1 8//1\n"
                                  "f 9//1 10//1 11//1 12//1\n";

void ResetModel()
{
    theApp.ResetModel();
    CClusterListCtrl::s_pLastCluster = nullptr;
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    g_dragRotation = CVector3(0.0f, 0.0f, 0.0f);
    g_translation = CVector3(0.0f, 0.0f, -80.0f);
    g_dragTranslation = CVector3(0.0f, 0.0f, 0.0f);
    g_viewChanged = true;
}

CMesh* ReadMesh(const std::string& path)
{
    CObjReader reader;
    reader.Load(path.c_str());
    return reader.Detach();
}

// The object positions of the vertices a draw sends down the pipeline, filled polygons
// only; the projection maps the box -10..10 to window coordinates 0..20.
template <typename TDraw> std::vector<CVector3> FeedbackVertices(TDraw draw)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-10.0, 10.0, -10.0, 10.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_VIEWPORT_BIT | GL_POLYGON_BIT);
    glViewport(0, 0, 20, 20);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    std::vector<GLfloat> buffer(1 << 12);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int count = glRenderMode(GL_RENDER);
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    std::vector<CVector3> out;
    for (int i = 0; i < count;)
    {
        if (static_cast<GLenum>(buffer[i++]) != GL_POLYGON_TOKEN)
        {
            break;
        }
        const int n = static_cast<int>(buffer[i++]);
        for (int c = 0; c < n; ++c, i += 3)
        {
            out.emplace_back(buffer[i] - 10.0f, buffer[i + 1] - 10.0f,
                             10.0f - 20.0f * buffer[i + 2]);
        }
    }
    return out;
}

class FormViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CProfile::SetFolder(m_profile.path().c_str());
        CMessageBoxSeam::BeginRecording();
        CModalSeam::Begin();
        VelmoraRegisterResources();
        ResetModel();
        m_headPath = m_files.Write("head.obj", kHeadObj);
        CProfile::WriteProfileString("System", "FaceShapeName", m_headPath.c_str());
        theApp.m_pHeadMesh = ReadMesh(m_headPath);
        ASSERT_NE(theApp.m_pHeadMesh, nullptr);
        OpenFrame();
    }
    void TearDown() override
    {
        theApp.CloseAllDocumentsAndTemplates();
        ResetModel();
        EXPECT_TRUE(CModalSeam::TakeErrors().empty());
        EXPECT_EQ(CModalSeam::Pending(), 0);
        CModalSeam::End();
        CMessageBoxSeam::EndRecording();
        CProfile::SetFolder("");
        GLClearFailures();
        QApplication::processEvents();
        AfxResetQuitRequest();
    }

    // What start-up does once the head is read: the template, then File New.
    void OpenFrame()
    {
        theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVelmoraDoc),
                                                     RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(CVelmoraView)));
        theApp.OnFileNew();
        m_pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
        ASSERT_NE(m_pFrame, nullptr);
        m_pView = dynamic_cast<CVelmoraView*>(m_pFrame->GetActiveView());
        ASSERT_NE(m_pView, nullptr);
        QApplication::processEvents();
    }

    CSize FormSize() const
    {
        return AfxGetDialogTemplateSize(*AfxFindDialogTemplate(IDD_VELMORA_FORM));
    }
    QSize ClientSize() const { return m_pFrame->GetMainWindow()->centralWidget()->size(); }
    QScrollArea* Area() const { return AfxGetFormScrollArea(*m_pView); }
    QWidget* Control(UINT id) const
    {
        return m_pView->GetDlgItem(static_cast<int>(id))->GetWidget();
    }
    CString MessagePane() const { return m_pFrame->m_wndStatusBar.GetPaneText(0); }
    void Command(UINT id) { m_pFrame->SendMessage(WM_COMMAND, id); }
    // A click on a push button of the form or the dialog bar, as the user makes it.
    void Click(QWidget* button)
    {
        auto* push = qobject_cast<QAbstractButton*>(button);
        ASSERT_NE(push, nullptr);
        ASSERT_TRUE(push->isEnabled());
        push->click();
    }

    // Runs the Head shape dialog of the next modal run: types the file name, then OK
    // (or Cancel). The fields must open empty.
    void QueueHeadShape(const std::string& fileName, int button, const std::string& name = "")
    {
        CModalSeam::Queue(
            [=, this](CModalRun& run)
            {
                ASSERT_NE(run.Dialog(), nullptr);
                EXPECT_EQ(run.Dialog()->GetTemplateId(), IDD_HEAD_SHAPE);
                EXPECT_EQ(run.GetText(IDC_SHAPE_NAME), CString(""));
                EXPECT_EQ(run.GetText(IDC_SHAPE_FILENAME), CString(""));
                // While the dialog is open the head window draws what the application
                // still holds.
                EXPECT_EQ(m_pView->m_selWnd.m_pMesh, theApp.m_pHeadMesh);
                m_pView->m_selWnd.Render();
                run.SetText(IDC_SHAPE_NAME, name.c_str());
                run.SetText(IDC_SHAPE_FILENAME, fileName.c_str());
                run.Click(button);
            });
    }

    TempDir m_profile;
    TempDir m_files;
    std::string m_headPath;
    CMainFrame* m_pFrame = nullptr;
    CVelmoraView* m_pView = nullptr;
};
} // namespace

TEST_F(FormViewTest, ControlsAndTheHeadWindowStandWhereTheTemplatePutsThem)
{
    const CDialogTemplate* form = AfxFindDialogTemplate(IDD_VELMORA_FORM);
    ASSERT_NE(form, nullptr);
    const CSize base = AfxGetDialogBaseUnits(AfxGetDialogFont(*form));
    QWidget* content = m_pView->GetClientWidget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(FormSize().cx, FormSize().cy));
    struct Case
    {
        int id; // 0: a static, found by its text
        const char* text;
        int x, y, cx, cy;
    };
    const Case cases[] = {
        {0, "Blend shapes", 547, 12, 44, 8},        {IDC_NEW_BLEND_SHAPE, "New...", 618, 7, 25, 14},
        {0, "Clusters", 545, 311, 26, 8},           {IDC_NEW_CLUSTER, "New...", 618, 308, 25, 14},
        {IDC_CLUSTER_LIST, "", 547, 327, 96, 64},   {IDC_BLEND_LIST, "", 547, 26, 96, 81},
        {IDC_WEIGHT_SLIDER0, "", 547, 124, 81, 15}, {IDC_WEIGHT_SLIDER1, "", 547, 143, 81, 15},
        {IDC_WEIGHT_SLIDER2, "", 547, 164, 81, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id ? std::to_string(c.id) : std::string(c.text));
        QWidget* widget = nullptr;
        if (c.id)
        {
            widget = Control(static_cast<UINT>(c.id));
        }
        else
        {
            for (QLabel* label : content->findChildren<QLabel*>())
            {
                if (label->text() == QString::fromUtf8(c.text))
                {
                    widget = label;
                }
            }
        }
        ASSERT_NE(widget, nullptr);
        const CRect r = AfxMapDialogRect(base, c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(widget->parentWidget(), content);
        int width = r.Width();
        if (auto* label = qobject_cast<QLabel*>(widget))
        {
            // A one-line label grows to its text where the stand-in font is wider.
            width = std::max(width, QFontMetrics(label->font()).horizontalAdvance(label->text()));
        }
        EXPECT_EQ(widget->geometry(), QRect(r.left, r.top, width, r.Height()));
        if (auto* button = qobject_cast<QPushButton*>(widget))
        {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        }
    }
    // The members are attached to their controls.
    EXPECT_EQ(m_pView->m_weightSlider0.GetWidget(), Control(IDC_WEIGHT_SLIDER0));
    EXPECT_EQ(m_pView->m_weightSlider1.GetWidget(), Control(IDC_WEIGHT_SLIDER1));
    EXPECT_EQ(m_pView->m_weightSlider2.GetWidget(), Control(IDC_WEIGHT_SLIDER2));
    EXPECT_EQ(m_pView->m_blendList.GetWidget(), Control(IDC_BLEND_LIST));
    EXPECT_EQ(m_pView->m_clusterList.GetWidget(), Control(IDC_CLUSTER_LIST));
    EXPECT_NE(qobject_cast<QSlider*>(Control(IDC_WEIGHT_SLIDER0)), nullptr);
    EXPECT_NE(qobject_cast<QListWidget*>(Control(IDC_BLEND_LIST)), nullptr);

    // The head window: child 157 of the form, 10 pixels in, 15 down, 155 short of the
    // right edge and 15 short of the bottom, under the controls where they meet.
    CSelWnd& head = m_pView->m_selWnd;
    ASSERT_TRUE(head.IsWindow());
    EXPECT_EQ(head.GetDlgCtrlID(), static_cast<int>(IDC_SEL_WINDOW));
    EXPECT_EQ(head.GetParent(), m_pView);
    EXPECT_EQ(head.GetWidget()->parentWidget(), content);
    EXPECT_EQ(head.GetWidget()->geometry(),
              QRect(10, 15, FormSize().cx - 155 - 10, FormSize().cy - 15 - 15));
    EXPECT_EQ(head.GetWidget()->accessibleName(), QStringLiteral("Sel window"));
    EXPECT_EQ(content->children().indexOf(head.GetWidget()), 0) << "lowest of the form's children";
    EXPECT_TRUE(head.IsWindowVisible());
    EXPECT_EQ(m_pView->GetDlgItem(IDC_SEL_WINDOW), &head);
}

TEST_F(FormViewTest, InitialUpdateFitsTheFrameHandsOverTheHeadAndBuildsTheImageList)
{
    CSelWnd& head = m_pView->m_selWnd;
    EXPECT_EQ(ClientSize(), QSize(FormSize().cx, FormSize().cy));
    EXPECT_FALSE(Area()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(Area()->verticalScrollBar()->isVisible());

    // The head is centred on its box and the camera framed on its height.
    EXPECT_EQ(head.m_pMesh, theApp.m_pHeadMesh);
    CVector3 min, max;
    theApp.m_pHeadMesh->GetBoundingBox(min, max);
    EXPECT_FLOAT_EQ(min.x + max.x, 0.0f);
    EXPECT_FLOAT_EQ(g_translation.z, -15.0f);

    CImageList* list = m_pView->m_pImageList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_pView->m_clusterList.GetImageList(LVSIL_SMALL), list);
    ASSERT_EQ(list->GetImageCount(), 2);
    EXPECT_EQ(list->GetIconSize().cx, 32);
    EXPECT_EQ(list->GetIconSize().cy, 32);
    // Image 0 is the plain red square (132), image 1 the one with the yellow halo (131).
    for (int i = 0; i < 2; ++i)
    {
        QImage image = AfxGetImageListIcon(*list, i).pixmap(32, 32).toImage();
        ASSERT_FALSE(image.isNull());
        QColor centre = image.pixelColor(16, 16);
        EXPECT_GT(centre.red(), 150) << i;
        EXPECT_LT(centre.green(), 60) << i;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "masked surroundings, image " << i;
        bool yellow = false;
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                QColor c = image.pixelColor(x, y);
                yellow =
                    yellow || (c.alpha() > 0 && c.red() > 200 && c.green() > 200 && c.blue() < 100);
            }
        }
        EXPECT_EQ(yellow, i == 1) << "image " << i;
    }
}

TEST_F(FormViewTest, FileNewFitsTheFrameAgainAndKeepsTheModel)
{
    // A blend shape through the form's New button, a cluster through its other one.
    std::string raised = m_files.Write("raised.obj", kHeadRaisedObj);
    QueueHeadShape(raised, IDOK, "raise");
    Click(Control(IDC_NEW_BLEND_SHAPE));
    Click(Control(IDC_NEW_CLUSTER));
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 1);
    ASSERT_EQ(theApp.m_clusters.GetSize(), 1);
    theApp.m_blendWeights[0] = 0.5f;
    CMesh* headBefore = theApp.m_pHeadMesh;
    QWidget* slider = m_pView->m_weightSlider0.GetWidget();

    m_pFrame->ResizeClientTo(500, 300);
    CImageList* earlier = m_pView->m_pImageList;
    auto earlierImages = AfxShareImageList(earlier->GetSafeHandle());
    m_pView->m_selWnd.m_pMesh = nullptr;
    g_translation = CVector3(1.0f, 2.0f, -3.0f);

    Command(ID_FILE_NEW);
    EXPECT_EQ(ClientSize(), QSize(FormSize().cx, FormSize().cy));
    EXPECT_EQ(m_pView->GetScrollPosition().x, 0);
    EXPECT_EQ(m_pView->m_selWnd.m_pMesh, headBefore);
    EXPECT_FLOAT_EQ(g_translation.z, -15.0f);
    EXPECT_EQ(theApp.m_pHeadMesh, headBefore);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 1);
    EXPECT_EQ(theApp.m_clusters.GetSize(), 1);
    EXPECT_EQ(theApp.m_blendWeights[0], 0.5f);
    EXPECT_EQ(m_pView->m_blendList.GetCount(), 1);
    EXPECT_EQ(m_pView->m_clusterList.GetItemCount(), 1);
    EXPECT_EQ(m_pView->m_weightSlider0.GetWidget(), slider) << "attachments stay";

    CImageList* fresh = m_pView->m_pImageList;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(CImageList::FromHandle(earlierImages.get()), nullptr)
        << "the earlier list is released";
    EXPECT_EQ(m_pView->m_clusterList.GetImageList(LVSIL_SMALL), fresh);
    EXPECT_EQ(fresh->GetImageCount(), 2);
}

TEST_F(FormViewTest, DestroyingTheViewReleasesItsImageList)
{
    auto images = AfxShareImageList(m_pView->m_pImageList->GetSafeHandle());
    theApp.CloseAllDocumentsAndTemplates();
    EXPECT_EQ(CImageList::FromHandle(images.get()), nullptr);
}

TEST_F(FormViewTest, AFrameSmallerThanTheFormScrollsIt)
{
    QRect headRect = m_pView->m_selWnd.GetWidget()->geometry();
    m_pFrame->ResizeClientTo(600, 400);
    QApplication::processEvents();
    QScrollBar* bar = Area()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(Area()->verticalScrollBar()->isVisible());
    EXPECT_EQ(bar->maximum(), FormSize().cx - Area()->viewport()->width());
    EXPECT_EQ(m_pView->m_selWnd.GetWidget()->geometry(), headRect) << "nothing in the form resizes";

    // The form's own bar: its own action moves it once, a message moves it too.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_pView->GetScrollPosition().x, bar->singleStep());
    m_pView->OnHScroll(SB_LINERIGHT, 0, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 2 * bar->singleStep());
    m_pView->OnHScroll(SB_PAGELEFT, 0, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 0);
    m_pView->OnHScroll(SB_THUMBTRACK, 30, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 30);
    EXPECT_EQ(m_pView->GetClientWidget()->mapTo(Area()->viewport(), QPoint(0, 0)), QPoint(-30, 0));

    // A slider's drag sets its weight and leaves the form where it is.
    m_pView->OnHScroll(SB_THUMBTRACK, 40, &m_pView->m_weightSlider0);
    EXPECT_FLOAT_EQ(theApp.m_blendWeights[0], 0.4f);
    EXPECT_EQ(m_pView->GetScrollPosition().x, 30);
    m_pView->OnHScroll(SB_RIGHT, 0, nullptr);
    EXPECT_EQ(m_pView->GetScrollPosition().x, bar->maximum());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(theApp.m_blendWeights[k], k == 0 ? 0.4f : 0.0f)
            << "the form's bar sets no weight";
    }

    // Fitted again, the bars go.
    m_pView->ResizeParentToFit(FALSE);
    QApplication::processEvents();
    EXPECT_EQ(ClientSize(), QSize(FormSize().cx, FormSize().cy));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(Area()->verticalScrollBar()->isVisible());
    // Shrink-only never grows the frame.
    m_pFrame->ResizeClientTo(700, 500);
    m_pView->ResizeParentToFit(TRUE);
    EXPECT_EQ(ClientSize(), QSize(700, 500));
}

TEST_F(FormViewTest, FaceShapeReplacesTheHeadOnlyWhenTheDialogEndsWithOk)
{
    std::string other = m_files.Write("other.obj", kOtherHeadObj);
    std::string missing = m_files.File("missing.obj");
    struct Case
    {
        const char* name;
        UINT command;
        std::string fileName;
        int button;
        int vertices; // of the new head; -1: the head stays, 0: no head
        std::string status;
    };
    const Case cases[] = {
        {"cancel keeps everything", ID_FACE_SHAPE, other, IDCANCEL, -1, ""},
        {"a readable file", ID_FACE_SHAPE, other, IDOK, 12, "Ready"},
        {"the dialog bar's Head button alike", IDC_HEAD, m_headPath, IDOK, 8, "Ready"},
        {"a file that cannot be read", ID_FACE_SHAPE, missing, IDOK, 0,
         "No head: " + missing + ": the file does not exist"},
        {"cancel keeps no head", IDC_HEAD, other, IDCANCEL, -2, ""},
        // Every "No head" text alike: no full stop in the status bar.
        {"an empty name", IDC_HEAD, "", IDOK, 0, "No head: no OBJ file was named"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh* before = theApp.m_pHeadMesh;
        CString profileBefore = CProfile::GetProfileString("System", "FaceShapeName", "<absent>");
        m_pFrame->SetMessageText("before");
        QueueHeadShape(c.fileName, c.button, "ignored");
        if (c.command == IDC_HEAD)
        {
            Click(m_pFrame->m_wndDlgBar.GetDlgItem(IDC_HEAD)->GetWidget());
        }
        else
        {
            Command(c.command);
        }
        ASSERT_EQ(CModalSeam::Take().size(), 1u);
        CSelWnd& head = m_pView->m_selWnd;
        EXPECT_EQ(head.m_pMesh, theApp.m_pHeadMesh) << "never a released mesh";
        if (c.vertices < 0)
        {
            EXPECT_EQ(theApp.m_pHeadMesh, before);
            EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", "<absent>"),
                      profileBefore);
            EXPECT_EQ(MessagePane(), CString("before"));
            continue;
        }
        EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", "<absent>"),
                  CString(c.fileName.c_str()))
            << "the name as entered";
        EXPECT_EQ(std::string(MessagePane().GetString()), c.status);
        EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "no message box";
        if (c.vertices == 0)
        {
            EXPECT_EQ(theApp.m_pHeadMesh, nullptr);
            continue;
        }
        ASSERT_NE(theApp.m_pHeadMesh, nullptr);
        EXPECT_EQ(theApp.m_pHeadMesh->m_nVertices, c.vertices);
        CVector3 min, max;
        theApp.m_pHeadMesh->GetBoundingBox(min, max);
        EXPECT_FLOAT_EQ(min.y + max.y, 0.0f) << "centred";
        EXPECT_FLOAT_EQ(g_translation.z, (max.y - min.y) / 2.0f * -15.0f);
        head.Render();
    }
}

TEST_F(FormViewTest, FaceShapeTellsWhenTheChoiceCannotBeStored)
{
    std::string other = m_files.Write("other.obj", kOtherHeadObj);
    // A folder below a regular file can never be created.
    std::string blocker = m_files.Write("not-a-folder", "");
    CProfile::SetFolder((blocker + "/profile").c_str());
    QueueHeadShape(other, IDOK, "ignored");
    Command(ID_FACE_SHAPE);
    CProfile::SetFolder(m_profile.path().c_str());
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    ASSERT_NE(theApp.m_pHeadMesh, nullptr) << "the head is loaded all the same";
    EXPECT_EQ(theApp.m_pHeadMesh->m_nVertices, 12);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].m_text.Find("could not be stored for the next start"), -1);
    EXPECT_NE(boxes[0].m_text.Find("the settings folder cannot be created"), -1)
        << boxes[0].m_text.GetString();
}

TEST_F(FormViewTest, FaceShapeStoresThePathInAHandWrittenProfileAndKeepsTheRest)
{
    std::string other = m_files.Write("other.obj", kOtherHeadObj);
    std::string ini = CProfile::GetFilePath().GetString();
    const std::string before = "; my settings, by hand\r\n[system]\r\nfaceshapename = /old.obj"
                               "\r\n[Recent File List]\r\nFile1=/heads/a,b.doc\r\n";
    m_profile.Write(ini.substr(ini.rfind('/') + 1), before);
    QueueHeadShape(other, IDOK, "ignored");
    Command(ID_FACE_SHAPE);
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_TRUE(CMessageBoxSeam::Take().empty()) << "no warning";
    EXPECT_EQ(ReadWholeFile(ini), "; my settings, by hand\r\n[system]\r\nfaceshapename = " + other +
                                      "\r\n[Recent File List]\r\nFile1=/heads/a,b.doc\r\n");
}

TEST_F(FormViewTest, AHeadOfAnotherTopologyIsDrawnSafelyWithTheOldBlendShapes)
{
    std::string raised = m_files.Write("raised.obj", kHeadRaisedObj);
    QueueHeadShape(raised, IDOK, "raise");
    Click(Control(IDC_NEW_BLEND_SHAPE));
    ASSERT_EQ(theApp.m_blendShapes.GetSize(), 1);
    ASSERT_EQ(theApp.m_blendVertexCounts[0], 8);
    theApp.m_blendWeights[0] = 1.0f;
    // Both centred on their boxes: vertex 0 lies 0.5 in front, the others 0.5 behind.
    EXPECT_FLOAT_EQ(theApp.m_blendVertexDeltas[0][0].z, 0.5f);
    EXPECT_FLOAT_EQ(theApp.m_blendVertexDeltas[0][1].z, -0.5f);

    QueueHeadShape(m_files.Write("other.obj", kOtherHeadObj), IDOK);
    Command(ID_FACE_SHAPE);
    CSelWnd& head = m_pView->m_selWnd;
    ASSERT_NE(head.m_pMesh, nullptr);
    ASSERT_EQ(head.m_pMesh->m_nVertices, 12);
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    head.Render();
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    std::vector<CVector3> drawn = FeedbackVertices([&] { head.m_pMesh->DrawLit(); });
    ASSERT_EQ(drawn.size(), 18u) << "three quads, two triangles each";
    // The first eight vertices take the old deltas; the last four, beyond the count the
    // deltas cover, stay at rest. Every vertex has an x and y of its own.
    for (int v = 0; v < 12; ++v)
    {
        SCOPED_TRACE(v);
        CVector3 rest = head.m_pMesh->GetVertex(v);
        float expectedZ = rest.z + (v < 8 ? theApp.m_blendVertexDeltas[0][v].z : 0.0f);
        int seen = 0;
        for (const CVector3& p : drawn)
        {
            if (std::fabs(p.x - rest.x) < 1e-4f && std::fabs(p.y - rest.y) < 1e-4f)
            {
                ++seen;
                EXPECT_NEAR(p.z, expectedZ, 1e-4);
            }
        }
        EXPECT_GT(seen, 0);
    }
}

TEST_F(FormViewTest, DispSwitchesTheDrawingModeAndTwiceReturnsIt)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    ASSERT_EQ(head.m_bLit, 1);
    ASSERT_EQ(theApp.GetDisplayMode(), 0);
    CUpdateCounter updates;
    head.GetNativeWindow()->installEventFilter(&updates);
    QWidget* disp = m_pFrame->m_wndDlgBar.GetDlgItem(IDC_DISP)->GetWidget();
    Click(disp);
    EXPECT_EQ(head.m_bLit, 0) << "the first Disp gives the wireframe";
    EXPECT_EQ(theApp.GetDisplayMode(), 1);
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(PumpUntil([&] { return updates.m_nUpdates > 0; }));
    Click(disp);
    EXPECT_EQ(head.m_bLit, 1);
    EXPECT_EQ(theApp.GetDisplayMode(), 0);
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    head.GetNativeWindow()->removeEventFilter(&updates);
}

TEST_F(FormViewTest, CenterFramesTheHeadAndWithoutOneOnlyRepaints)
{
    CSelWnd& head = m_pView->m_selWnd;
    CUpdateCounter updates;
    head.GetNativeWindow()->installEventFilter(&updates);
    QWidget* center = m_pFrame->m_wndDlgBar.GetDlgItem(IDC_CENTER)->GetWidget();

    g_rotation = CVector3(30.0f, 40.0f, 0.0f);
    g_translation = CVector3(1.0f, 2.0f, -40.0f);
    Click(center);
    EXPECT_FLOAT_EQ(g_rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(g_rotation.y, 0.0f);
    EXPECT_FLOAT_EQ(g_translation.x, 0.0f);
    EXPECT_FLOAT_EQ(g_translation.z, -15.0f);
    EXPECT_TRUE(PumpUntil([&] { return updates.m_nUpdates > 0; }));

    QueueHeadShape("", IDOK);
    Command(ID_FACE_SHAPE);
    ASSERT_EQ(head.m_pMesh, nullptr);
    g_rotation = CVector3(30.0f, 40.0f, 0.0f);
    g_translation = CVector3(1.0f, 2.0f, -40.0f);
    PumpUntil([] { return false; }, 50);
    updates.m_nUpdates = 0;
    Click(center);
    EXPECT_FLOAT_EQ(g_rotation.x, 30.0f);
    EXPECT_FLOAT_EQ(g_translation.z, -40.0f);
    EXPECT_TRUE(PumpUntil([&] { return updates.m_nUpdates > 0; })) << "it repaints";
    head.GetNativeWindow()->removeEventFilter(&updates);
}

TEST_F(FormViewTest, CommandsOfTheViewAreEnabledAndUnhandledOnesAreNot)
{
    for (LPCTSTR popup : {"&File", "&Edit", "P&roperties", "&View", "&Help"})
    {
        QMenu* menu = m_pFrame->FindPopup(popup);
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
    }
    m_pFrame->UpdateCommandUI();
    struct Case
    {
        UINT id;
        bool enabled;
    };
    const Case items[] = {
        {ID_FACE_SHAPE, true},  {ID_OPENGL_INFO, true}, {ID_APP_ABOUT, true},
        {ID_EDIT_UNDO, false},  {ID_EDIT_CUT, false},   {ID_EDIT_COPY, false},
        {ID_EDIT_PASTE, false}, {ID_FILE_NEW, true},    {ID_FILE_SAVE, true},
    };
    for (const Case& c : items)
    {
        ASSERT_NE(m_pFrame->FindMenuAction(c.id), nullptr) << c.id;
        EXPECT_EQ(m_pFrame->FindMenuAction(c.id)->isEnabled(), c.enabled) << c.id;
    }
    for (int i = 0; i < m_pFrame->m_wndToolBar.GetCount(); ++i)
    {
        UINT id = m_pFrame->m_wndToolBar.GetItemID(i);
        if (QAction* action = m_pFrame->m_wndToolBar.GetButtonAction(i))
        {
            bool handled = id != ID_EDIT_CUT && id != ID_EDIT_COPY && id != ID_EDIT_PASTE &&
                           id != ID_FILE_PRINT;
            EXPECT_EQ(action->isEnabled(), handled) << id;
        }
    }
    for (UINT id : {IDC_HEAD, IDC_DISP, IDC_CENTER})
    {
        EXPECT_TRUE(m_pFrame->m_wndDlgBar.GetDlgItem(static_cast<int>(id))->IsWindowEnabled())
            << id;
    }
    // The form's New buttons reach the view directly: each runs its list's command.
    CModalSeam::Queue([](CModalRun& run) { run.Click(IDCANCEL); });
    Click(Control(IDC_NEW_BLEND_SHAPE));
    auto runs = CModalSeam::Take();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].m_templateId, IDD_HEAD_SHAPE);
    EXPECT_EQ(m_pView->m_blendList.GetCount(), 0);
    Click(Control(IDC_NEW_CLUSTER));
    ASSERT_EQ(m_pView->m_clusterList.GetItemCount(), 1);
    EXPECT_EQ(m_pView->m_clusterList.GetItemText(0, 0), CString("<New>"));
}

TEST_F(FormViewTest, OpenGLInfoListsTheFourIdentificationStrings)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    CString vendor, renderer, version, extensions;
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    head.GetGLInfo(vendor, renderer, version, extensions);
    wglMakeCurrent(nullptr, nullptr);
    CMesh* headMesh = theApp.m_pHeadMesh;
    Command(ID_OPENGL_INFO);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    const CString& text = boxes[0].m_text;
    EXPECT_EQ(boxes[0].m_caption, CString("OpenGL"));
    EXPECT_EQ(text.Find("Vendor: " + vendor + "\n"), 0) << text.GetString();
    EXPECT_NE(text.Find("Renderer: " + renderer + "\n"), -1);
    EXPECT_NE(text.Find("Version: " + version + "\n"), -1);
    // The extensions one a line, in the details.
    std::string list;
    for (const QString& name :
         QString::fromUtf8(extensions.GetString()).split(' ', Qt::SkipEmptyParts))
    {
        list += (list.empty() ? "" : "\n") + name.toStdString();
    }
    EXPECT_EQ(boxes[0].m_details.str(), list);
    // The count alone: the details button says Show or Hide by itself.
    const int count =
        QString::fromUtf8(extensions.GetString()).split(' ', Qt::SkipEmptyParts).size();
    EXPECT_EQ(std::string(text.GetString()),
              "Vendor: " + std::string(vendor.GetString()) +
                  "\nRenderer: " + std::string(renderer.GetString()) + "\nVersion: " +
                  std::string(version.GetString()) + "\n\nExtensions: " + std::to_string(count));
    EXPECT_EQ(theApp.m_pHeadMesh, headMesh) << "nothing changes";
    EXPECT_EQ(head.m_bLit, 1);
}

TEST_F(FormViewTest, OpenGLInfoFitsOnASmallScreenAndItsExtensionsScroll)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    CMessageBoxSeam::EndRecording();
    QSize collapsed;
    QSize expanded;
    int scrollRange = -1;
    CModalSeam::QueueInLoop(
        [&](CModalRun& run)
        {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            collapsed = box->frameGeometry().size();
            for (QAbstractButton* button : box->buttons())
            {
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                {
                    button->click(); // Show Details...
                }
            }
            QApplication::processEvents();
            expanded = box->frameGeometry().size();
            if (auto* details = box->findChild<QTextEdit*>())
            {
                scrollRange = details->verticalScrollBar()->maximum();
            }
            run.Click(IDOK);
        },
        50);
    Command(ID_OPENGL_INFO);
    CMessageBoxSeam::BeginRecording();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    // 1024 x 768, less a title bar and a panel.
    for (const QSize& size : {collapsed, expanded})
    {
        EXPECT_LE(size.height(), 640) << size.width() << " x " << size.height();
        EXPECT_LE(size.width(), 1000);
    }
    EXPECT_GT(scrollRange, 0) << "the extension list scrolls";
}

TEST_F(FormViewTest, OpenGLInfoWithoutAContextSaysThereIsNone)
{
    theApp.CloseAllDocumentsAndTemplates();
    CMessageBoxSeam::Take();
    GLFailNext(EGLFailure::CreateContext);
    OpenFrame();
    ASSERT_EQ(m_pView->m_selWnd.m_hRC, nullptr);
    CMessageBoxSeam::Take(); // the head window's own report
    Command(ID_OPENGL_INFO);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].m_text.Find("no OpenGL context"), -1) << boxes[0].m_text.GetString();
}

TEST_F(FormViewTest, EachPickedFaceShowsTheClusterAndItsFaceCount)
{
    CSelWnd& head = m_pView->m_selWnd;
    VELMORA_NEEDS_DISPLAY(head.m_hRC, "no OpenGL context on this display");
    head.Render(); // the face rectangles of this view
    ASSERT_EQ(head.m_nFaceRects, 2);
    auto centre = [&](int f)
    {
        const RECT& r = head.m_faceRects[f];
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    m_pFrame->SetMessageText("Ready");
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_EQ(MessagePane(), CString("Ready")) << "no current cluster, no pick";

    Click(Control(IDC_NEW_CLUSTER));
    auto* cluster = static_cast<Cluster*>(theApp.m_clusters[0]);
    cluster->m_name = "lips";
    theApp.SetCurrentCluster(cluster);
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_EQ(MessagePane(), CString("Cluster lips: 1 face"));
    m_pFrame->SetMessageText("Ready");
    head.OnMouseMove(MK_SHIFT, centre(0));
    EXPECT_EQ(MessagePane(), CString("Ready")) << "a face already in the cluster adds nothing";
    head.OnMouseMove(MK_SHIFT | MK_LBUTTON, centre(1));
    EXPECT_EQ(MessagePane(), CString("Cluster lips: 2 faces"));
    EXPECT_EQ(cluster->m_faces.GetSize(), 2);
}

TEST_F(FormViewTest, PickFeedbackNamesTheClusterAsItIsNowAndGivesWayAfterAMenu)
{
    CSelWnd& head = m_pView->m_selWnd;
    ASSERT_NE(head.m_hRC, nullptr);
    head.Render();
    ASSERT_EQ(head.m_nFaceRects, 2);
    const RECT& r = head.m_faceRects[0];
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);

    Click(Control(IDC_NEW_CLUSTER));
    auto* cluster = static_cast<Cluster*>(theApp.m_clusters[0]);
    theApp.SetCurrentCluster(cluster);
    head.OnMouseMove(MK_SHIFT, centre);
    EXPECT_EQ(MessagePane(), CString("Cluster <New>: 1 face"));

    // Renamed in its dialog: the feedback follows.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            run.SetText(IDC_CLUSTER_NAME, "lips");
            run.Click(IDOK);
        });
    auto* items = qobject_cast<QListWidget*>(Control(IDC_CLUSTER_LIST));
    ASSERT_NE(items, nullptr);
    const QPoint at = items->visualItemRect(items->item(0)).center();
    auto doubleClick = [&]()
    {
        const QPointF local(at);
        const QPointF global = items->viewport()->mapToGlobal(local);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, local, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(items->viewport(), &event);
        }
    };
    doubleClick();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(cluster->m_name, CString("lips"));
    EXPECT_EQ(MessagePane(), CString("Cluster lips: 1 face"));

    // A prompt shown over it ends with the idle text, as every prompt does.
    QAction* item2 = m_pFrame->FindMenuAction(ID_VIEW_TOOLBAR);
    ASSERT_NE(item2, nullptr);
    item2->showStatusText(m_pFrame->GetMainWindow());
    EXPECT_EQ(MessagePane(), CString("Show or hide the toolbar"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(m_pFrame->GetMainWindow(), &none);
    EXPECT_EQ(MessagePane(), CString("Ready"));

    // Renaming again while the pane shows something else leaves the pane alone.
    CModalSeam::Queue(
        [](CModalRun& run)
        {
            run.SetText(IDC_CLUSTER_NAME, "brow");
            run.Click(IDOK);
        });
    doubleClick();
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(MessagePane(), CString("Ready"));
}
