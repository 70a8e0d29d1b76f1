// Message boxes, behind one function, with a seam through which tests record
// every box and answer it instead of a person.
#pragma once

#include "String.h"
#include "Messages.h"

#include <deque>
#include <vector>

class CWnd;

struct CMessageBoxRecord
{
    CString m_text;
    CString m_caption;
    UINT m_type = MB_OK;
    CString m_details;
};

// While recording, no box is shown: each is recorded and answered with the next
// queued answer, or with IDOK (IDYES for yes/no boxes) when none is queued.
class CMessageBoxSeam
{
public:
    static void BeginRecording();
    static void EndRecording();
    static void QueueAnswer(int answer);
    static std::vector<CMessageBoxRecord> Take();
    static const std::vector<CMessageBoxRecord>& Records();
};

// The application title that boxes without a caption of their own show.
void AfxSetAppName(const CString& name);
CString AfxGetAppName();

// details, when given, go into an area of their own below the text, which the user
// opens and scrolls: for a text too long to show whole.
int AfxShowMessageBox(CWnd* owner, LPCTSTR text, LPCTSTR caption, UINT type,
                      LPCTSTR details = nullptr);
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// A box whose text is string id of the string table.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = (UINT)-1);

// The string table: the resources register theirs once at start-up.
struct CStringTableEntry
{
    UINT m_id;
    const char* m_text;
};
void AfxSetStringTable(const CStringTableEntry* entries, int count);
BOOL AfxLoadString(UINT id, CString& text);
CString AfxLoadString(UINT id);
