// The head view's look, in one place: the clear colour, the skin material, the two
// directional lights, the perspective and the camera's distance. The OpenGL view
// (CSelWnd, the mesh's and the clusters' drawing) sets these as OpenGL state, and the
// software picture (RenderMeshPicture) computes the same lighting from them, so a change
// here changes both.
#pragma once

// Clear colour (alpha 0: a composited surface shows the widget's background through it).
constexpr float kHeadClearColor[4] = {0.3f, 0.3f, 0.3f, 0.0f};
// The skin, as the material's ambient and diffuse colour (no specular, no emission).
constexpr float kHeadSkin[3] = {0.625f, 0.4576f, 0.3759f};
// Two directional lights (w = 0), set in eye coordinates, each with this ambient and
// diffuse part; OpenGL's global ambient (the light model's default) adds to them.
constexpr float kHeadLight0Position[4] = {-500.0f, 150.0f, -150.0f, 0.0f};
constexpr float kHeadLight1Position[4] = {500.0f, 150.0f, -150.0f, 0.0f};
constexpr float kHeadLightAmbient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
constexpr float kHeadLightDiffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
constexpr float kHeadGlobalAmbient = 0.2f;
// The perspective: vertical field of view in degrees, near and far planes.
constexpr double kHeadFieldOfView = 10.0;
constexpr double kHeadNear = 1.0;
constexpr double kHeadFar = 1000.0;
// The camera looks at the mesh's centre from this many half heights of its box.
constexpr double kHeadDistancePerHalfHeight = 15.0;
