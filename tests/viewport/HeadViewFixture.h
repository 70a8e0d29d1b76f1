// The head view suites' fixture: the model and the camera reset before and after each
// test, message boxes recorded (none may wait for a person), and the head view itself.
//
//   class PickingTest : public CHeadViewFixture<> {
//       PickingTest() : CHeadViewFixture(100, 100) {}   // a hidden 100 x 100 view at SetUp
//   };
//
// A fixture constructed without a size creates no window: its tests create m_wnd as they
// need it (hidden, or shown in a frame). TearDown detaches the mesh and destroys the view
// if it exists, then resets the model, which drops the current cluster.
#pragma once

#include "MessageBox.h"
#include "SelWnd.h"
#include "VelmoraApp.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

template <typename TWnd = CSelWnd> class CHeadViewFixture : public ::testing::Test
{
protected:
    explicit CHeadViewFixture(int width = 0, int height = 0) : m_nWidth(width), m_nHeight(height)
    {
    }

    void SetUp() override
    {
        theApp.ResetModel();
        ResetCamera();
        CMessageBoxSeam::BeginRecording();
        CMessageBoxSeam::Take();
        if (m_nWidth > 0 && m_nHeight > 0)
        {
            ASSERT_TRUE(m_wnd.Create(nullptr, "Sel window", WS_CHILD,
                                     RECT{0, 0, m_nWidth, m_nHeight}, nullptr, 157));
        }
    }
    void TearDown() override
    {
        theApp.m_pCurrentCluster = nullptr;
        if (m_wnd.IsWindow())
        {
            m_wnd.SetMesh(nullptr);
            m_wnd.DestroyWindow();
        }
        theApp.ResetModel();
        ResetCamera();
        CMessageBoxSeam::EndRecording();
    }

    const int m_nWidth;
    const int m_nHeight;
    TWnd m_wnd;
};
