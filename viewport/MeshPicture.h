// RenderMeshPicture: a small picture of a mesh as the head view shows it, drawn in software
// (no OpenGL context, any thread): centred on its bounding box, looked at from the head
// view's distance (7.5 times the box's height) through its 10-degree perspective, lit by
// its two lights with its skin material and drawn over its grey background.
//
//   std::vector<DWORD> pixels;
//   if (RenderMeshPicture(mesh, 80, 80, pixels)) show(pixels);  // 0x00RRGGBB, rows from the top
//
// Faces of 3 and 4 corners are drawn as the head view draws them; larger ones as the fan
// of their first corner (as a convex polygon is drawn). Smooth shading from the corners'
// normals; a face without normals is lit by its own plane's normal, turned to the viewer.
// The box's height decides the distance, as in the head view; a mesh much wider than tall
// is moved back until its width fits too. Each picture pixel averages 2 x 2 samples.
#pragma once

#include "PlatformTypes.h"

#include <atomic>
#include <vector>

class CMesh;

// False, with pixels left empty, when nothing of the mesh shows: no face of three or more
// corners covers a sample (no faces, a flat or empty box, only points and lines), or
// cancel became true during the drawing. width and height are at least 1.
bool RenderMeshPicture(CMesh& mesh, int width, int height, std::vector<DWORD>& pixels,
                       const std::atomic<bool>* cancel = nullptr);
