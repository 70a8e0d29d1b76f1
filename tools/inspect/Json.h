// The bits of JSON that velmora-inspect writes: strings and numbers.
#pragma once

#include <string>

// text as a JSON string, quotes included. Bytes that are not UTF-8 become U+FFFD, so the
// output is always valid UTF-8; control characters are escaped.
std::string JsonString(const std::string& text);
// A float exactly (9 significant digits); null when it is not finite.
std::string JsonNumber(double value, int digits = 9);
