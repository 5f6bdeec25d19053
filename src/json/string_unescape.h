#pragma once

#include <cstddef>

namespace brv::json {

// The escapes of a JSON string's raw text (between its quotes) decoded. The
// text must be one that Reader::read_string_span accepted: escapes are taken
// as valid.

// Decodes `raw[read, size)` into `out`, at most `capacity` bytes of it, and
// returns how many were written; `read` moves past what was decoded. An
// escape whose bytes do not fit, or that the end of `raw` cuts short (a
// text decoded piece by piece), is left whole for the next call (a capacity
// of at least 4 always makes progress over a whole escape). The decoded
// text is never longer than the raw one, so `out` may also be `raw` itself,
// or lie anywhere before `raw + read` in the same buffer (decoding in
// place).
std::size_t unescape_some(const char* raw, std::size_t size, std::size_t& read, char* out, std::size_t capacity);

// Decodes `text[0, size)` where it stands and returns the decoded length.
std::size_t unescape_in_place(char* text, std::size_t size);

}  // namespace brv::json
