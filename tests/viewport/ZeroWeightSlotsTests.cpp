// A frame leaves out the blend slots at weight 0 whose deltas are finite: what OpenGL
// receives (feedback mode: window positions and lit colours of every vertex, in order) is
// the same, to the bit, as the frame that sums every slot, lit and as a wireframe.
#include "GLTestSupport.h"
#include "ViewTestSupport.h"

#include "BlendDeform.h"
#include "BlendShape.h"
#include "CObjReader.h"
#include "FrameBatch.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace
{
class ZeroWeightSlotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theApp.ResetModel();
        ResetCamera();
        CMessageBoxSeam::BeginRecording();
        ASSERT_TRUE(m_wnd.Create(nullptr, "Sel window", WS_CHILD, RECT{0, 0, 400, 300}, nullptr,
                                 157));
    }
    void TearDown() override
    {
        m_wnd.SetMesh(nullptr);
        m_wnd.DestroyWindow();
        theApp.ResetModel();
        ResetCamera();
        CMessageBoxSeam::EndRecording();
    }

    static void Register(const char* file, float weight)
    {
        CObjReader reader;
        reader.Load((std::string(VELMORA_SOURCE_DIR) + "/assets/" + file).c_str());
        auto* shape = new BlendShape;
        shape->m_pTargetMesh = reader.Detach();
        ASSERT_NE(shape->m_pTargetMesh, nullptr) << file;
        const int slot = theApp.AddBlendShape(shape);
        ASSERT_GE(slot, 0) << file;
        theApp.m_blendWeights[slot] = weight;
    }

    std::vector<GLfloat> Feedback(CMesh& mesh)
    {
        std::vector<GLfloat> buffer(1 << 22);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glPushMatrix();
        glTranslatef(g_translation.x, g_translation.y, g_translation.z);
        glRotatef(g_rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(g_rotation.y, 0.0f, 1.0f, 0.0f);
        if (m_wnd.m_bLit)
        {
            mesh.DrawLit();
        }
        else
        {
            mesh.DrawUnlit();
        }
        FrameBatch().EndFrame();
        glPopMatrix();
        const int count = glRenderMode(GL_RENDER);
        EXPECT_GE(count, 0) << "the feedback buffer overflowed";
        buffer.resize(static_cast<size_t>(std::max(count, 0)));
        return buffer;
    }

    CSelWnd m_wnd;
};
} // namespace

TEST_F(ZeroWeightSlotsTest, LeavingOutZeroWeightSlotsChangesNothingOpenGLReceives)
{
    CObjReader reader;
    reader.Load((std::string(VELMORA_SOURCE_DIR) + "/assets/head.obj").c_str());
    theApp.m_pHeadMesh = reader.Detach();
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    theApp.m_pHeadMesh->Center();
    // Zero weights before, between and after the moving ones; a negative zero too.
    const float weights[] = {0.0f, 0.8f, 0.0f, -0.0f, 0.45f, 0.0f, 0.3f, 0.0f, 0.0f};
    const char* files[] = {"smile.obj", "jaw_open.obj", "brow_raise.obj"};
    for (size_t k = 0; k < std::size(weights); ++k)
    {
        Register(files[k % 3], weights[k]);
    }
    CMesh& head = *theApp.m_pHeadMesh;
    m_wnd.SetMesh(&head);
    g_rotation = CVector3(15.0f, 35.0f, 0.0f);

    CBlendSlots active;
    GatherBlendSlots(active);
    EXPECT_EQ(active.m_nSlots, 3) << "the six slots at weight 0 are left out";

    for (bool lit : {true, false})
    {
        SCOPED_TRACE(lit ? "lit" : "wireframe");
        if (lit)
        {
            m_wnd.SetLit();
        }
        else
        {
            m_wnd.SetUnlit();
        }
        const std::vector<GLfloat> skipping = Feedback(head);
        ASSERT_GT(skipping.size(), 100000u);
        // Every slot summed: the frame as it was before slots were left out.
        std::fill_n(theApp.m_blendDeltasFinite, kBlendSlots, false);
        GatherBlendSlots(active);
        EXPECT_EQ(active.m_nSlots, static_cast<int>(std::size(weights)));
        const std::vector<GLfloat> summingAll = Feedback(head);
        EXPECT_TRUE(skipping == summingAll) << skipping.size() << " and " << summingAll.size();
        std::fill_n(theApp.m_blendDeltasFinite, std::size(weights), true);
    }

    // A delta that is not finite is never left out: 0 times it is not 0.
    theApp.m_blendVertexDeltas[0][0].x = std::numeric_limits<float>::infinity();
    theApp.m_blendDeltasFinite[0] = false;
    GatherBlendSlots(active);
    EXPECT_EQ(active.m_nSlots, 4);
}
