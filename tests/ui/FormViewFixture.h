// The fixture of the main form view's suites: the real frame with its view, small heads
// to load, and a feedback-mode probe of what a draw sends down the pipeline.
#pragma once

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

namespace form_view_test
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

inline void ResetModel()
{
    theApp.ResetModel();
    CClusterListCtrl::s_pLastCluster = nullptr;
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    g_dragRotation = CVector3(0.0f, 0.0f, 0.0f);
    g_translation = CVector3(0.0f, 0.0f, -80.0f);
    g_dragTranslation = CVector3(0.0f, 0.0f, 0.0f);
    g_viewChanged = true;
}

inline CMesh* ReadMesh(const std::string& path)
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
} // namespace form_view_test
