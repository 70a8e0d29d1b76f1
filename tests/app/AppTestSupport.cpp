/*
 * Builds small meshes, blend shapes and clusters on the heap for the tests; the caller owns each
 * one until it is put into theApp's model, whose reset releases it.
 */
#include "AppTestSupport.h"

#include "BlendShape.h"
#include "CMesh.h"
#include "Cluster.h"
#include "VelmoraApp.h"

CMesh* MakeTriangleMesh(float dx)
{
    auto* mesh = new CMesh;
    mesh->Allocate(1, 3, 3, 0);
    mesh->AddVertex(0.0f + dx, 0.0f, 0.0f);
    mesh->AddVertex(1.0f + dx, 0.0f, 0.0f);
    mesh->AddVertex(0.0f + dx, 1.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        mesh->AddNormal(0.0f, 0.0f, 1.0f);
    }
    // Corners count from 1, as in OBJ files, so 1 is the first vertex added.
    const int corners[3] = {1, 2, 3};
    mesh->AddFace(3, corners);
    mesh->AddFaceNormals(3, corners);
    return mesh;
}

BlendShape* MakeBlendShape(const char* name, float dx)
{
    auto* shape = new BlendShape;
    shape->m_name = name;
    shape->m_fileName = CString(name) + ".obj";
    shape->m_pTargetMesh = MakeTriangleMesh(dx);
    return shape;
}

Cluster* MakeCluster(const char* name)
{
    auto* cluster = new Cluster;
    cluster->m_name = name;
    cluster->m_faces.Add(0);
    // Pure red: a COLORREF keeps red in its low byte.
    cluster->m_color = 0x000000FF;
    return cluster;
}

void ResetModelTables()
{
    theApp.ResetModel();
    theApp.m_nExitCode = 0;
}
