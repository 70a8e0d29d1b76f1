// CAboutDlg: the About box on template 100. Its four read-only fields show the OpenGL
// implementation's identification strings (vendor, renderer, version, extensions) when
// an OpenGL context is current, and stay empty otherwise.
#pragma once

#include "Dialog.h"
#include "RuntimeClass.h"

class CAboutDlg : public CDialog
{
    DECLARE_DYNCREATE(CAboutDlg)
public:
    CAboutDlg();

    BOOL OnInitDialog() override;

    CString m_who;
    CString m_which;
    CString m_version;
    CString m_extensions;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
