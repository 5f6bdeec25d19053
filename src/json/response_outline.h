#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brv::json {

// What the page loop needs of a query response before its pages are read:
// the number of elements of its "results" array (0 when there is none or it
// is no array), whether "has_more" is true, and its "next_cursor" string.
// The last of a member given twice counts.
struct ResponseOutline {
  std::size_t results = 0;
  bool has_more = false;
  std::optional<std::string> next_cursor;

  bool operator==(const ResponseOutline&) const = default;
};

// The outline of a response found by a quick look at its structure, so the
// next request can go out while the pages are still being read. It holds
// for a text that is valid JSON; the strict reading confirms it. None when
// the look is not sure (the body is no object, a top-level key holds an
// escape, or the text breaks off).
std::optional<ResponseOutline> outline_response(std::string_view body);

// The instruction sets the look can go through the text with: the widest
// one the processor runs is taken. The same look with a given one (the
// plain one when the processor cannot run it), for tests.
enum class OutlineScanner { Base, Avx2, Avx512 };
bool outline_scanner_runs(OutlineScanner scanner);
std::optional<ResponseOutline> outline_response(std::string_view body, OutlineScanner scanner);

}  // namespace brv::json
