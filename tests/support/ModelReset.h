// Puts theApp's model back to its state at start-up between tests. Header-only: the
// suites that include it link the application library.
#pragma once

#include "BlendShape.h"
#include "CMesh.h"
#include "Cluster.h"
#include "VelmoraApp.h"

// The 64-slot tables all zero and no current cluster; the records are not touched.
inline void ResetBlendTables()
{
    for (int k = 0; k < kBlendSlots; ++k)
    {
        theApp.m_blendWeights[k] = 0.0f;
        theApp.m_blendVertexDeltas[k] = nullptr;
        theApp.m_blendNormalDeltas[k] = nullptr;
        theApp.m_blendVertexCounts[k] = 0;
    }
    theApp.m_pCurrentCluster = nullptr;
}

// Releases the head, every blend shape and every cluster, then resets the tables.
inline void ReleaseModel()
{
    theApp.ReleaseHeadMesh();
    for (int i = 0; i < theApp.m_blendShapes.GetSize(); ++i)
    {
        auto* shape = static_cast<BlendShape*>(theApp.m_blendShapes[i]);
        delete[] shape->m_vertexDeltas;
        delete[] shape->m_normalDeltas;
        delete shape->m_pTargetMesh;
        delete shape;
    }
    theApp.m_blendShapes.SetSize(0, -1);
    for (int i = 0; i < theApp.m_clusters.GetSize(); ++i)
    {
        delete static_cast<Cluster*>(theApp.m_clusters[i]);
    }
    theApp.m_clusters.SetSize(0, -1);
    ResetBlendTables();
    theApp.m_displayMode = 0;
}
