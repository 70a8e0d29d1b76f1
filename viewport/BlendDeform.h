// The blend-shape deformation of a drawn vertex: its rest position plus the weighted sum
// of the vertex deltas of the active blend slots.
//
// The active slots run from slot 0 upward and end at the first slot whose delta pointer
// is null, never past the last slot. Slot k moves only the vertices its delta array
// covers (v < m_blendVertexCounts[k]): a head of another topology loaded after the blend
// shapes keeps its extra vertices at rest instead of reading past the deltas.
//
// Each component sums the terms w[k] * delta[k][v] in slot order from 0, in double
// precision, adds the vertex component last, and is stored back in single precision.
#pragma once

#include "CVector3.h"
#include "VelmoraApp.h"

// The slots a frame sums, in slot order; a slot at weight 0 with finite deltas is left out
// (VelmoraApp.h, m_blendDeltasFinite), which changes no vertex.
struct CBlendSlots
{
    int m_nSlots = 0;
    double m_weights[kBlendSlots];
    const CVector3* m_deltas[kBlendSlots];
    int m_counts[kBlendSlots];
};

// Reads the application's tables once, for a whole frame of faces.
void GatherBlendSlots(CBlendSlots& active);

inline CVector3 DeformVertex(const CBlendSlots& active, const CVector3& rest, int v)
{
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    for (int k = 0; k < active.m_nSlots; ++k)
    {
        if (v < active.m_counts[k])
        {
            const CVector3& d = active.m_deltas[k][v];
            const double w = active.m_weights[k];
            sx += w * d.x;
            sy += w * d.y;
            sz += w * d.z;
        }
    }
    return CVector3(static_cast<float>(sx + rest.x), static_cast<float>(sy + rest.y),
                    static_cast<float>(sz + rest.z));
}
