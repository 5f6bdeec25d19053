// Feeds arbitrary bytes to the stream line splitter in arbitrary chunk sizes
// with a small line cap, and compares with cutting the whole body at its
// line feeds: the same lines while every line fits; a refusal exactly when
// some line (the unfinished rest included) grows past the cap, and never a
// held rest longer than the cap.
//
// The first input byte picks the cap (0..63), the second the chunk size
// (1..64).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/workers/stream_framing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t cap = data[0] % 64;
  const std::size_t chunk = data[1] % 64 + 1;
  const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);

  // The reference: the body cut at every line feed, the rest a line when
  // not empty.
  std::vector<std::string> expected;
  bool too_long = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = body.find('\n', start);
    const std::string_view line =
        body.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (line.size() > cap) too_long = true;
    if (lf == std::string_view::npos) {
      if (!line.empty()) expected.emplace_back(line);
      break;
    }
    expected.emplace_back(line);
    start = lf + 1;
  }

  brv::records::LineSplitter splitter(cap);
  std::vector<std::string> lines;
  bool refused = false;
  for (std::size_t at = 0; at < body.size() && !refused; at += chunk) {
    refused = !splitter.feed(body.substr(at, chunk), lines);
  }
  for (const std::string& line : lines) {
    if (line.size() > cap) std::abort();
  }
  if (refused) {
    if (!too_long) std::abort();
    return 0;
  }
  if (std::optional<std::string> rest = splitter.finish()) {
    if (rest->size() > cap) std::abort();
    lines.push_back(std::move(*rest));
  }
  if (too_long) std::abort();
  if (lines != expected) std::abort();
  return 0;
}
