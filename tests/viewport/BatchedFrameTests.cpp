// The head view's frame comes from client arrays; DrawFace draws one face at a time. What
// OpenGL receives must be the same: the feedback-mode output of the frame (window
// positions and lit colours of every vertex, in order) equals that of DrawFace called for
// every face, and so do the pixels, on the sample head with three blend shapes and on
// small meshes with every kind of face the arrays treat apart.
#include "GLTestSupport.h"
#include "HeadViewFixture.h"
#include "ViewTestSupport.h"

#include "BlendShape.h"
#include "CObjReader.h"
#include "FrameBatch.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class BatchedFrameTest : public CHeadViewFixture<>
{
protected:
    BatchedFrameTest() : CHeadViewFixture(kWidth, kHeight) {}
    void TearDown() override
    {
        FrameBatch().SetFacesPerPart(CFrameBatch::kFacesPerPart);
        CHeadViewFixture::TearDown();
    }

    void SetMode(bool lit)
    {
        if (lit)
        {
            m_wnd.SetLit();
        }
        else
        {
            m_wnd.SetUnlit();
        }
    }

    // The camera transform of Render.
    static void ApplyCamera()
    {
        glTranslatef(g_dragTranslation.x + g_translation.x, g_dragTranslation.y + g_translation.y,
                     g_dragTranslation.z + g_translation.z);
        glRotatef(g_dragRotation.x + g_rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(g_dragRotation.y + g_rotation.y, 0.0f, 1.0f, 0.0f);
    }

    // The frame's faces (DrawLit or DrawUnlit, from the arrays), or every face by DrawFace.
    void DrawFrameFaces(CMesh& mesh, bool batched)
    {
        if (batched)
        {
            if (m_wnd.m_bLit)
            {
                mesh.DrawLit();
            }
            else
            {
                mesh.DrawUnlit();
            }
            FrameBatch().EndFrame();
            return;
        }
        if (m_wnd.m_bLit)
        {
            mesh.SetMaterial(0xFF000000);
        }
        for (int f = 0; f < mesh.m_nFaces; ++f)
        {
            mesh.DrawFace(f);
        }
    }

    // Everything OpenGL's feedback mode returns for the faces under the camera, with the
    // current normal that the drawing leaves behind appended.
    std::vector<GLfloat> Feedback(CMesh& mesh, bool batched)
    {
        std::vector<GLfloat> buffer(1 << 22);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glPushMatrix();
        ApplyCamera();
        DrawFrameFaces(mesh, batched);
        glPopMatrix();
        const int count = glRenderMode(GL_RENDER);
        EXPECT_GE(count, 0) << "the feedback buffer overflowed";
        buffer.resize(static_cast<size_t>(std::max(count, 0)));
        GLfloat normal[3];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        buffer.insert(buffer.end(), normal, normal + 3);
        return buffer;
    }

    // The picture: Render itself for the batched frame; the same steps with DrawFace for
    // the other. The window is not shown, so the back buffer keeps the frame.
    QImage Picture(bool batched)
    {
        if (batched)
        {
            m_wnd.Render();
        }
        else
        {
            wglMakeCurrent(m_wnd.m_hDC, m_wnd.m_hRC);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glPushMatrix();
            glLightfv(GL_LIGHT0, GL_POSITION, m_wnd.m_light0Position);
            glLightfv(GL_LIGHT1, GL_POSITION, m_wnd.m_light1Position);
            ApplyCamera();
            DrawFrameFaces(*m_wnd.m_pMesh, false);
            glPopMatrix();
            glFlush();
        }
        QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image;
    }

    static int CountPixelsUnlike(const QImage& image, QRgb colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
            {
                count += (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF) ? 1 : 0;
            }
        }
        return count;
    }

};

int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        for (int x = 0; x < a.width(); ++x)
        {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The feedback view's box over the whole window.
void UsePictureView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10.0, 10.0, -7.5, 7.5, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, kWidth, kHeight);
}

void RegisterShape(const char* file, float weight)
{
    CObjReader reader;
    reader.Load((std::string(VELMORA_SOURCE_DIR) + "/assets/" + file).c_str());
    auto* shape = new BlendShape;
    shape->m_pTargetMesh = reader.Detach();
    ASSERT_NE(shape->m_pTargetMesh, nullptr) << file;
    shape->m_name = file;
    const int slot = theApp.AddBlendShape(shape);
    ASSERT_GE(slot, 0) << file;
    theApp.m_blendWeights[slot] = weight;
}
} // namespace

TEST_F(BatchedFrameTest, TheSampleHeadReachesOpenGLAsDrawFaceSendsIt)
{
    CObjReader reader;
    reader.Load((std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj").c_str());
    theApp.m_pHeadMesh = reader.Detach();
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    theApp.m_pHeadMesh->Center();
    RegisterShape("jaw_open.obj", 0.8f);
    RegisterShape("smile.obj", 0.45f);
    RegisterShape("brow_raise.obj", 0.3f);
    CMesh& head = *theApp.m_pHeadMesh;
    m_wnd.SetMesh(&head);
    // Turned, so that both sides of some faces and the silhouette are seen.
    g_rotation = CVector3(15.0f, 35.0f, 0.0f);

    std::vector<GLfloat> atRest;
    for (bool lit : {true, false})
    {
        SCOPED_TRACE(lit ? "lit" : "wireframe");
        SetMode(lit);
        const std::vector<GLfloat> batched = Feedback(head, true);
        const std::vector<GLfloat> perFace = Feedback(head, false);
        ASSERT_GT(batched.size(), 100000u);
        EXPECT_TRUE(batched == perFace)
            << batched.size() << " and " << perFace.size() << " feedback values";

        const QImage frame = Picture(true);
        const QImage faceByFace = Picture(false);
        EXPECT_GT(CountPixelsUnlike(frame, qRgb(77, 77, 77)), kWidth * kHeight / 10)
            << "the head is in the picture";
        EXPECT_EQ(DifferingPixels(frame, faceByFace), 0);

        // Every frame shows the weights as they are now: with the jaw closed the frame
        // changes, and still equals the faces drawn one by one.
        theApp.m_blendWeights[0] = 0.0f;
        const std::vector<GLfloat> closed = Feedback(head, true);
        EXPECT_FALSE(closed == batched);
        EXPECT_TRUE(closed == Feedback(head, false));
        theApp.m_blendWeights[0] = 0.8f;
        EXPECT_TRUE(Feedback(head, true) == batched);

        // Built in parts side by side, the frame is the same, to the last bit.
        for (int perPart : {1, 997, head.m_nFaces / 3})
        {
            SCOPED_TRACE(perPart);
            FrameBatch().SetFacesPerPart(perPart);
            EXPECT_TRUE(Feedback(head, true) == batched);
            EXPECT_EQ(DifferingPixels(Picture(true), frame), 0);
        }
        FrameBatch().SetFacesPerPart(CFrameBatch::kFacesPerPart);
    }
}

TEST_F(BatchedFrameTest, EveryKindOfFaceReachesOpenGLAsDrawFaceSendsIt)
{
    // Vertices on a 4 x 3 grid in the feedback view's box; every vertex has a delta.
    std::vector<CVector3> vertices;
    std::vector<CVector3> normals;
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            // Out of plane, so that a quad cut along the other diagonal looks different.
            vertices.emplace_back(-6.0f + 4.0f * x, -5.0f + 4.0f * y,
                                  0.8f * static_cast<float>((x * 7 + y * 3) % 5) - 1.6f);
            const float nx = 0.2f * x - 0.3f, ny = 0.1f * y - 0.1f;
            normals.emplace_back(nx, ny, std::sqrt(1.0f - nx * nx - ny * ny));
        }
    }
    std::vector<CVector3> deltas;
    for (int v = 0; v < 12; ++v)
    {
        deltas.emplace_back(0.25f * (v % 3), -0.125f * (v % 4), 0.5f);
    }
    auto same = [](std::vector<int> corners) { return CTestFace{corners, corners}; };
    auto bare = [](std::vector<int> corners) { return CTestFace{corners, {}}; };
    struct Row
    {
        const char* name;
        std::vector<CTestFace> faces;
        std::function<void(CMesh&)> spoil; // what a mesh not from the reader may hold
    };
    const std::vector<Row> rows = {
        {"normal i with vertex i",
         {same({0, 1, 5}), same({0, 5, 4}), same({1, 2, 6, 5}), same({2, 3, 7}), same({4, 5, 9, 8}),
          same({5, 6, 10, 9}), same({6, 7, 11})},
         nullptr},
        {"normals of their own",
         {{{0, 1, 5}, {3, 2, 1}},
          {{1, 2, 6, 5}, {0, 0, 4, 4}},
          same({2, 3, 7}),
          {{4, 5, 9, 8}, {11, 10, 9, 8}}},
         nullptr},
        {"no normals at all", {bare({0, 1, 5}), bare({1, 2, 6, 5}), bare({6, 7, 11})}, nullptr},
        {"faces without normals take the one sent last",
         {same({0, 1, 5}), bare({1, 2, 6, 5}), bare({2, 3, 7}), same({4, 5, 9, 8}),
          bare({5, 6, 10})},
         nullptr},
        {"larger polygons undeformed, between deformed faces that share their vertices",
         {same({0, 1, 5}), same({1, 2, 6, 10, 9, 5}), bare({2, 3, 7, 11, 10, 6}),
          same({4, 5, 9, 8}), bare({8, 9, 10}), same({5, 6, 10, 9})},
         nullptr},
        {"a mesh of larger polygons only",
         {same({0, 1, 2, 6, 5}), bare({4, 5, 6, 10, 9})},
         nullptr},
        {"faces of fewer than three corners draw nothing",
         {same({0, 1, 5}), same({}), same({2}), same({2, 3}), same({1, 2, 6, 5})},
         nullptr},
        // Faces drawn from the frame's arrays leave no current normal: the polygon after
        // one must be given the normal the face before it sent.
        {"a polygon of more than four corners without normals right after an array-drawn face",
         {same({0, 1, 5}), bare({1, 2, 6, 10, 9, 5}), same({4, 5, 9, 8}),
          bare({2, 3, 7, 11, 10, 6})},
         nullptr},
        // A face of two corners sends nothing, not even its normals, so the face after it
        // without normals takes the one sent before it.
        {"a face of two corners before a face without normals",
         {same({0, 1, 5}), same({2, 3}), bare({1, 2, 6, 5}), same({7, 11}), bare({6, 7, 11})},
         nullptr},
        {"a vertex outside the mesh: the face is not drawn",
         {same({0, 1, 5}), same({1, 2, 6, 5}), same({2, 3, 7}), same({4, 5, 9, 8})},
         [](CMesh& mesh)
         {
             mesh.m_faceVertices[1][2] = 12;
             mesh.m_faceVertices[2][0] = -1;
         }},
        {"a normal outside the mesh: the face is drawn without normals",
         {same({0, 1, 5}), same({1, 2, 6, 5}), same({2, 3, 7}), same({5, 6, 10, 9})},
         [](CMesh& mesh)
         {
             mesh.m_faceNormals[1][3] = 40;
             mesh.m_faceNormals[3][0] = -2;
         }},
        {"a face without a vertex list",
         {same({0, 1, 5}), same({1, 2, 6, 5}), same({2, 3, 7})},
         [](CMesh& mesh) { mesh.m_faceVertices[1] = nullptr; }},
    };
    theApp.m_blendVertexDeltas[0] = deltas.data();
    theApp.m_blendVertexCounts[0] = 12;
    theApp.m_blendWeights[0] = 0.75f;
    // A second shape that covers only the first vertices (a head of another topology).
    theApp.m_blendVertexDeltas[1] = deltas.data();
    theApp.m_blendVertexCounts[1] = 5;
    theApp.m_blendWeights[1] = -0.5f;
    UseFeedbackView();
    // In one part, and in parts of one and two faces, so that every kind of face meets
    // the end of a part.
    for (int perPart : {CFrameBatch::kFacesPerPart, 1, 2})
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(perPart);
            FrameBatch().SetFacesPerPart(perPart);
            auto mesh = BuildMesh(vertices, row.faces, normals);
            if (row.spoil)
            {
                row.spoil(*mesh);
            }
            for (bool lit : {true, false})
            {
                SCOPED_TRACE(lit ? "lit" : "wireframe");
                SetMode(lit);
                g_translation = CVector3();
                // A normal of no face, as the frame before may have left it.
                glNormal3f(0.6f, 0.0f, 0.8f);
                const std::vector<GLfloat> batched = Feedback(*mesh, true);
                glNormal3f(0.6f, 0.0f, 0.8f);
                const std::vector<GLfloat> perFace = Feedback(*mesh, false);
                EXPECT_TRUE(batched == perFace)
                    << batched.size() << " and " << perFace.size() << " feedback values";

                // The pixels, with the mesh filling the window.
                m_wnd.m_pMesh = mesh.get();
                UsePictureView();
                glNormal3f(0.6f, 0.0f, 0.8f);
                const QImage frame = Picture(true);
                glNormal3f(0.6f, 0.0f, 0.8f);
                const QImage faceByFace = Picture(false);
                EXPECT_EQ(DifferingPixels(frame, faceByFace), 0);
                m_wnd.m_pMesh = nullptr;
                UseFeedbackView();
            }
        }
    }
}
