/*
 * Registers the document class for run-time creation and passes New to the base; Serialize moves
 * no data.
 */
#include "VelmoraDoc.h"

IMPLEMENT_DYNCREATE(CVelmoraDoc, CDocument)

CVelmoraDoc::CVelmoraDoc() = default;

CVelmoraDoc::~CVelmoraDoc() = default;

void CVelmoraDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // nothing is written
    }
    else
    {
        // nothing is read
    }
}

BOOL CVelmoraDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}
