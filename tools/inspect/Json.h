// The values velmora-inspect writes into its report lines (the platform's CJsonValue,
// written with JsonWrite(value, jsonOneLine), so that members keep the order they were
// added in: "file" first, then the counts, the box and the problems; corner counts in
// numeric order, "10" after "9").
#pragma once

#include "JsonValue.h"

#include <string>

// Bytes as a JSON string; written, bytes that are not UTF-8 become U+FFFD.
CJsonValue JsonText(const std::string& bytes);
// A count.
CJsonValue JsonCount(long long value);
// A float in the fewest digits that read back as the same float; null when it is not
// finite.
CJsonValue JsonFloat(float value);
