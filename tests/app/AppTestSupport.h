// Helpers for the application suites: small meshes and records, and a model reset.
#pragma once

#include "String.h"

class CMesh;
struct BlendShape;
struct Cluster;

// A mesh of one triangle whose vertices are offset by dx in x.
CMesh* MakeTriangleMesh(float dx = 0.0f);
// A blend shape whose target is MakeTriangleMesh(dx).
BlendShape* MakeBlendShape(const char* name, float dx);
Cluster* MakeCluster(const char* name);
// theApp's model as at start, and no exit code: ExitInstance leaves the 64-slot tables
// as they are, and the next test starts from a clean model.
void ResetModelTables();
