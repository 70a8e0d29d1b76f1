// Shared by the blend-shape, cluster and slider suites: the model reset, tiny OBJ
// fixtures, event pumping and the form's controls built from template 101.
#pragma once

#include "BlendShape.h"
#include "CMesh.h"
#include "CObjReader.h"
#include "Cluster.h"
#include "ClusterListCtrl.h"
#include "Controls.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "EventPump.h"
#include "Resource.h"
#include "VelmoraApp.h"
#include "VelmoraResources.h"
#include "VelmoraView.h"

#include <gtest/gtest.h>

#include <string>

// Empties the model that the suites fill through theApp: head, blend shapes, slots,
// clusters and the current cluster.
inline void ResetModel()
{
    theApp.ResetModel();
    CClusterListCtrl::s_pLastCluster = nullptr;
}

// A quad of two triangles, 4 vertices and 2 normals, 2 units high; the head.
inline const char* kHeadObj = "v 0 0 0\nv 1 0 0\nv 1 2 0\nv 0 2 0\n"
                              "vn 0 0 1\nvn 0 0 1\n"
                              "f 1//1 2//1 3//2\nf 1//1 3//2 4//2\n";
// The same quad with vertex 3 lifted out of the plane and normal 2 turned.
inline const char* kSmileObj = "v 0 0 0\nv 1 0 0\nv 1 2 1\nv 0 2 0\n"
                               "vn 0 0 1\nvn 0 1 0\n"
                               "f 1//1 2//1 3//2\nf 1//1 3//2 4//2\n";

// The head as the head view holds it: read, then centred on its box.
inline void LoadHead(const std::string& path)
{
    CObjReader reader;
    reader.Load(path.c_str());
    theApp.m_pHeadMesh = reader.Detach();
    ASSERT_NE(theApp.m_pHeadMesh, nullptr);
    theApp.m_pHeadMesh->Center();
}

// The form as the view builds it: template 101's controls and the head window come with
// the view's window, and the view's data exchange attaches the controls.
inline void BuildForm(CVelmoraView& view)
{
    VelmoraRegisterDialogTemplates();
    const CDialogTemplate* form = AfxFindDialogTemplate(IDD_VELMORA_FORM);
    ASSERT_NE(form, nullptr);
    CSize size = AfxGetDialogTemplateSize(*form);
    ASSERT_TRUE(view.Create(nullptr, "form", WS_VISIBLE, CRect(20, 20, 20 + size.cx, 20 + size.cy),
                            nullptr, 0));
    ASSERT_TRUE(view.UpdateData(FALSE));
}
