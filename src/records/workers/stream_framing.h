#pragma once

// Cutting a streamed answer into its lines. The body is text in lines ended
// by a line feed; a carriage return before the line feed stays in the line
// (the JSON reader takes it for whitespace). Text after the last line feed
// is a line too once the body has ended. Lines that are empty or hold only
// whitespace carry nothing and are left to is_blank_line.
//
// A line is held whole until its line feed arrives, so its length is capped:
// a body that never sends a line feed cannot make the reader hold more than
// the cap.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::records {

// The longest line a stream may send (16 MiB).
inline constexpr std::size_t kMaxStreamLineBytes = 16u * 1024 * 1024;

// What a reader reports when a line passes the cap: "a line of the stream
// is longer than 16 MiB".
std::string stream_line_too_long_text(std::size_t max_line = kMaxStreamLineBytes);

// Cuts a body into lines as its bytes arrive, whatever the chunk sizes.
class LineSplitter {
public:
  explicit LineSplitter(std::size_t max_line = kMaxStreamLineBytes) : max_line_(max_line) {}

  // Takes the next bytes of the body and appends to `lines` every line that
  // a line feed completed (without that line feed). False when a line grew
  // past the cap: the stream cannot be read on, and the splitter has let go
  // of what it held.
  [[nodiscard]] bool feed(std::string_view bytes, std::vector<std::string>& lines);
  // As above, handing each completed line to `on_line` as soon as its line
  // feed is seen. A line that lies whole inside `bytes` is passed in place,
  // without a copy; the view lives until `on_line` returns.
  [[nodiscard]] bool feed(std::string_view bytes, const std::function<void(std::string_view)>& on_line);
  // At the end of the body: the text after the last line feed, if any. The
  // splitter is then empty again.
  std::optional<std::string> finish();

private:
  std::size_t max_line_;
  std::string pending_;
};

// True when `line` holds nothing but spaces, tabs, carriage returns and
// line feeds (or nothing at all).
bool is_blank_line(std::string_view line);

// Every line of a whole body that is not blank, in order.
std::vector<std::string> stream_lines(std::string_view body);

}  // namespace brv::records
