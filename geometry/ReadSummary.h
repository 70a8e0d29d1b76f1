// ReadProblemsText: one line that tells what a read skipped, truncated or replaced, for
// the status bar after a file was read as a head or a blend shape.
//
//   CString text = ReadProblemsText(path, reader);   // empty when the read was clean
//
// It names the file (without its folder; bNamed false leaves the name out, for a text that
// has named it already), says how many problems there were and gives the first with its
// line; a read that failed part way gives the reader's error first.
#pragma once

#include "String.h"

class CMeshReader;

CString ReadProblemsText(const CString& path, const CMeshReader& reader, bool bNamed = true);
// The file's name without its folder, in quotes: how the status bar names a file.
CString QuotedFileName(const CString& path);
