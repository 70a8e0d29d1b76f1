// The common dialogs: the file open/save dialog and the colour picker, each over its Qt
// dialog and each run through the modal seam first (ModalSeam.h).
//
//   CFileDialog dlg(TRUE, "obj", nullptr, OFN_EXPLORER | OFN_ENABLESIZING,
//                   "Wavefront polygonal object files (*.obj)|*.obj|All Files (*.*)|*.*||", this);
//   if (dlg.DoModal() == IDOK) path = dlg.GetPathName();
//
// The filter is the framework's "text|patterns|...|" list. A typed name without an
// extension gets the default extension. The flags keep their meaning:
//   OFN_FILEMUSTEXIST / OFN_PATHMUSTEXIST   a name that does not exist is refused
//   OFN_OVERWRITEPROMPT (save)              replacing a file is asked first
//   OFN_HIDEREADONLY (open)                 without it a read-only check box shows, its
//                                           state in GetReadOnlyPref()
//   OFN_ALLOWMULTISELECT (open)             several files can be chosen at once: all of
//                                           them in GetPathNames(), the first in
//                                           GetPathName()
// Choices of this layer: the Qt dialog (not the desktop's) is used, so that these rules
// and the read-only box look the same everywhere; it is always resizable (with or
// without OFN_ENABLESIZING; OFN_EXPLORER is its only look); patterns match case-sensitively
// as the file system does, and "*.*" becomes "*" so that it also lists names without a
// dot.
#pragma once

#include "String.h"
#include "Messages.h"

#include <vector>

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

constexpr DWORD CC_RGBINIT = 0x00000001;

struct CFileFilter
{
    CString m_text;     // "Wavefront polygonal object files (*.obj)"
    CString m_patterns; // "*.obj" (several separated by ";")
};

// Parses "text|patterns|text|patterns||" into its entries.
std::vector<CFileFilter> AfxParseFileFilter(LPCTSTR filter);

class CFileDialog
{
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parentWnd = nullptr);
    virtual ~CFileDialog() = default;

    virtual int DoModal();

    CString GetPathName() const { return m_pathName; }
    // Every file chosen, in the order the dialog gives them (one without
    // OFN_ALLOWMULTISELECT); empty before IDOK.
    const std::vector<CString>& GetPathNames() const { return m_pathNames; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return m_bReadOnly; }

    // What the caller asked for.
    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
    CString GetDefExt() const { return m_defExt; }
    const std::vector<CFileFilter>& GetFilters() const { return m_filters; }
    CWnd* GetParentWnd() const { return m_pParentWnd; }
    CString GetCaption() const;

    // A name typed and accepted, as the dialog takes it: relative to the initial folder
    // (else the current one), the default extension added when it has none, the
    // must-exist and overwrite checks as the flags say (their messages go through
    // AfxShowMessageBox). TRUE and the path set when the dialog would close with it.
    BOOL AcceptTypedName(const CString& typed);
    // Several names accepted at once (OFN_ALLOWMULTISELECT), each as AcceptTypedName takes
    // it; TRUE when every one was taken.
    BOOL AcceptTypedNames(const std::vector<CString>& typed);

    // The framework's structure, in the part callers set or read.
    struct
    {
        DWORD Flags;
        int nFilterIndex; // 1-based; 0 is taken as 1
        CString lpstrInitialDir;
        CString lpstrTitle;
        CString lpstrFile; // the initial file name
    } m_ofn;

private:
    BOOL m_bOpenFileDialog;
    CString m_defExt;
    std::vector<CFileFilter> m_filters;
    CWnd* m_pParentWnd;
    CString m_pathName;
    std::vector<CString> m_pathNames;
    BOOL m_bReadOnly = FALSE;
};

class CColorDialog
{
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parentWnd = nullptr);
    virtual ~CColorDialog() = default;

    virtual int DoModal();
    // The chosen colour after IDOK; the initial colour before.
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }
    COLORREF GetInitialColor() const { return m_initial; }
    CWnd* GetParentWnd() const { return m_pParentWnd; }

    struct
    {
        COLORREF rgbResult;
        DWORD Flags;
    } m_cc;

private:
    COLORREF m_initial;
    CWnd* m_pParentWnd;
};
