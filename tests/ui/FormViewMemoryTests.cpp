// The form's commands with files too big for the memory the process has left (see
// tests/support/MemoryLimit.h): a message, and everything as it was.
#include "FormViewFixture.h"
#include "MemoryLimit.h"

using namespace form_view_test;

namespace
{
// 8 million faces: 0.3 GB of mesh in a 32 MB file.
std::string WriteBigHead(const TempDir& dir)
{
    // One vertex line and 8,000,000 lines of 4 bytes, "f 1" with its line end, which makes the 32
    // MB. The lines are tiny on disk, and it is the mesh built from them that does not fit.
    const std::string path = dir.File("big.obj");
    WriteRepeatedLines(path, "v 0 0 0\n", "f 1\n", 8000000);
    return path;
}

std::string NoMemoryText(const std::string& path)
{
    // Ends without a full stop because the callers differ: the head's message adds one, the blend
    // shape's does not.
    return "not enough memory to read " + path + ": 1 vertex, 8000000 faces need about 0.34 GB";
}
} // namespace

// Everything the command could change is noted first, then compared after the failure: the mesh
// pointer, the path, the stored name and the status text.
TEST_F(FormViewTest, FaceShapeWithAFileTooBigForMemoryKeepsTheHeadAndSaysWhy)
{
    const std::string big = WriteBigHead(m_files);
    CMesh* before = theApp.m_pHeadMesh;
    const CString pathBefore = theApp.m_headPath;
    const CString profileBefore = CProfile::GetProfileString("System", "FaceShapeName", "");
    m_pFrame->SetMessageText("before");
    QueueHeadShape(big, IDOK);
    {
        // The limit holds for this block alone. The big file is written before it, and the checks
        // after it, which allocate strings and records, run without it.
        CMemoryLimit limit(kMemoryMargin);
        // Without a limit in force the file would simply be read, and the checks below would
        // report the wrong cause.
        ASSERT_TRUE(limit.IsSet());
        Command(ID_FACE_SHAPE);
    }
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(theApp.m_pHeadMesh, before);
    EXPECT_EQ(m_pView->m_selWnd.m_pMesh, before);
    EXPECT_EQ(theApp.m_headPath, pathBefore);
    EXPECT_EQ(CProfile::GetProfileString("System", "FaceShapeName", ""), profileBefore);
    EXPECT_EQ(MessagePane(), CString("before"));
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_text.str(), "The head was not replaced: " + NoMemoryText(big) + ".");
    EXPECT_EQ(boxes[0].m_type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    // Drawing once more goes through the kept mesh, so a head released in the failed attempt would
    // show up here.
    m_pView->m_selWnd.Render();
}

TEST_F(FormViewTest, NewBlendShapeWithAFileTooBigForMemoryAddsNothing)
{
    const std::string big = WriteBigHead(m_files);
    QueueHeadShape(big, IDOK, "big");
    {
        CMemoryLimit limit(kMemoryMargin);
        ASSERT_TRUE(limit.IsSet());
        Click(Control(IDC_NEW_BLEND_SHAPE));
    }
    ASSERT_EQ(CModalSeam::Take().size(), 1u);
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 0);
    // The slot for the first shape's deltas stays empty too, so no half-made entry is left behind
    // the zero count.
    EXPECT_EQ(theApp.m_blendVertexDeltas[0], nullptr);
    EXPECT_EQ(m_pView->m_blendList.GetCount(), 0);
    auto boxes = CMessageBoxSeam::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_text.str(),
              "The blend shape \"big\" was not added.\n\n" + NoMemoryText(big));

    // With the memory back the command works as ever.
    const std::string raised = m_files.Write("raised.obj", kHeadRaisedObj);
    QueueHeadShape(raised, IDOK, "raise");
    Click(Control(IDC_NEW_BLEND_SHAPE));
    EXPECT_EQ(theApp.m_blendShapes.GetSize(), 1);
    EXPECT_EQ(m_pView->m_blendList.GetCount(), 1);
}

TEST_F(FormViewTest, FaceRectanglesThatDoNotFitInMemoryLeavePickingOff)
{
    // 9 million one-corner faces on the head's first vertex: 144 MB of rectangles.
    const int faces = 9000000;
    auto* mesh = new CMesh;
    mesh->Allocate(faces, 1, 0, 0);
    mesh->AddVertex(0.0f, 0.0f, 0.0f);
    // Corners count from 1, so 1 names the single vertex added above.
    const int corner[1] = {1};
    for (int f = 0; f < faces; ++f)
    {
        mesh->AddFace(1, corner);
    }
    CSelWnd& head = m_pView->m_selWnd;
    // The window gets the new mesh before the application releases the old one; the other way
    // round it would hold a released mesh for a moment.
    head.SetMesh(mesh);
    theApp.ReleaseHeadMesh();
    theApp.m_pHeadMesh = mesh;
    auto* cluster = new Cluster;
    cluster->m_name = "c";
    // With a current cluster a successful pick would add a face; without one the empty cluster
    // checked below would prove nothing.
    theApp.AddCluster(cluster);
    theApp.SetCurrentCluster(cluster);
    wglMakeCurrent(head.m_hDC, head.m_hRC);
    {
        CMemoryLimit limit(kMemoryMargin);
        ASSERT_TRUE(limit.IsSet());
        // At 16 bytes a RECT, 9,000,000 faces ask for the 144 MB. The failure has to leave a null
        // pointer together with a count of 0, since picking relies on the two agreeing.
        head.RefreshFaceRects();
    }
    EXPECT_EQ(head.m_faceRects, nullptr);
    EXPECT_EQ(head.m_nFaceRects, 0);
    CRect client;
    head.GetClientRect(&client);
    // The vertex sits at the origin, so the middle of the window is a natural place to look for a
    // face; -1 means none was found.
    EXPECT_EQ(head.PickFace(client.Width() / 2, client.Height() / 2), -1);
    EXPECT_EQ(cluster->m_faces.GetSize(), 0);

    // The next refresh with the memory back makes them.
    head.RefreshFaceRects();
    EXPECT_EQ(head.m_nFaceRects, faces);
    EXPECT_NE(head.m_faceRects, nullptr);
    wglMakeCurrent(nullptr, nullptr);
}
