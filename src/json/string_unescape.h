#pragma once

#include <cstddef>

namespace brv::json {

// Decodes the escapes of a JSON string's raw text (between its quotes) in
// place, and returns the decoded length; the decoded text is never longer
// than the raw one, so it fits where the raw text was. The text must be
// one that Reader::read_string_span accepted: escapes are taken as valid.
std::size_t unescape_in_place(char* text, std::size_t size);

}  // namespace brv::json
