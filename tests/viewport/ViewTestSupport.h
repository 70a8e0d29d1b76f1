// Small meshes built in code, the reset of the camera state the head view reads, and
// OpenGL feedback parsing for where drawn vertices went.
#pragma once

#include "CMesh.h"
#include "SelWnd.h"
#include "VelmoraApp.h"

#include <GL/gl.h>

#include <memory>
#include <vector>

struct CTestFace
{
    std::vector<int> m_vertices; // 0-based
    std::vector<int> m_normals;  // 0-based; empty for a face without normals
};

inline std::unique_ptr<CMesh> BuildMesh(const std::vector<CVector3>& vertices,
                                        const std::vector<CTestFace>& faces,
                                        const std::vector<CVector3>& normals = {})
{
    auto mesh = std::make_unique<CMesh>();
    mesh->Allocate(static_cast<int>(faces.size()), static_cast<int>(vertices.size()),
                   static_cast<int>(normals.size()), 0);
    for (const CVector3& v : vertices)
    {
        mesh->AddVertex(v.x, v.y, v.z);
    }
    for (const CVector3& n : normals)
    {
        mesh->AddNormal(n.x, n.y, n.z);
    }
    for (const CTestFace& f : faces)
    {
        std::vector<int> oneBased;
        for (int v : f.m_vertices)
        {
            oneBased.push_back(v + 1);
        }
        mesh->AddFace(static_cast<int>(oneBased.size()), oneBased.data());
        if (!f.m_normals.empty())
        {
            std::vector<int> n1;
            for (int n : f.m_normals)
            {
                n1.push_back(n + 1);
            }
            mesh->AddFaceNormals(static_cast<int>(n1.size()), n1.data());
        }
    }
    return mesh;
}

inline void ResetCamera()
{
    g_rotation = CVector3(0.0f, 0.0f, 0.0f);
    g_dragRotation = CVector3(0.0f, 0.0f, 0.0f);
    g_translation = CVector3(0.0f, 0.0f, -80.0f);
    g_dragTranslation = CVector3(0.0f, 0.0f, 0.0f);
    g_lastMouseX = 0;
    g_lastMouseY = 0;
    g_viewChanged = true;
}

// Window coordinates equal object x + 10 and y + 10, depth 0.5 - z / 20: every point of
// the box -10..10 is drawn exactly where it can be read back.
inline void UseFeedbackView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10.0, 10.0, -10.0, 10.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 20, 20);
}

// The object positions of every vertex a draw sends through the pipeline, in order.
template <typename TDraw> std::vector<CVector3> FeedbackVertices(TDraw draw)
{
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int count = glRenderMode(GL_RENDER);
    std::vector<CVector3> out;
    auto vertex = [&](int& i)
    {
        out.emplace_back(buffer[i] - 10.0f, buffer[i + 1] - 10.0f, 10.0f - 20.0f * buffer[i + 2]);
        i += 3;
    };
    for (int i = 0; i < count;)
    {
        const auto token = static_cast<GLenum>(buffer[i++]);
        switch (token)
        {
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            vertex(i);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            vertex(i);
            vertex(i);
            break;
        case GL_POLYGON_TOKEN:
        {
            const int n = static_cast<int>(buffer[i++]);
            for (int c = 0; c < n; ++c)
            {
                vertex(i);
            }
            break;
        }
        case GL_PASS_THROUGH_TOKEN:
            ++i;
            break;
        default:
            return out; // not a token: stop rather than misread
        }
    }
    return out;
}
