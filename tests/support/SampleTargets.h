// Blend-shape targets of the bundled sample head that are, and are not, the head's own
// mesh: the table the topology check, the New blend shape box and velmora-inspect are
// tried on. Each is the text of an OBJ file, made from assets/head.obj or smile.obj.
#pragma once

#include <string>
#include <vector>

struct CSampleTarget
{
    const char* m_name;
    std::string m_text;
    bool m_bSameFaces;
    int m_nFirstDifference; // 0-based face, -1 for the same faces
    bool m_bPermutedVertices;
};

// The sample head's file, and another file of assets/.
std::string SampleAssetPath(const std::string& name);
std::string SampleAsset(const std::string& name);
// Faces 0-based as the reader keeps them; the head has 14964.
std::vector<CSampleTarget> SampleTargets();
