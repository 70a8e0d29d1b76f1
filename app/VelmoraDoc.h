// CVelmoraDoc: the document of the single-document frame. It holds nothing: the model
// lives in theApp, so File New, Open, Save and Save As never touch it.
#pragma once

#include "Document.h"

class CVelmoraDoc : public CDocument
{
    DECLARE_DYNCREATE(CVelmoraDoc)
public:
    CVelmoraDoc();
    ~CVelmoraDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
};
