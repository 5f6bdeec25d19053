#pragma once

// Cutting a streamed answer into its lines. The body is text in lines ended
// by a line feed; a carriage return before the line feed stays in the line
// (the JSON reader takes it for whitespace). Text after the last line feed
// is a line too once the body has ended. Lines that are empty or hold only
// whitespace carry nothing and are left to is_blank_line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::records {

// Cuts a body into lines as its bytes arrive, whatever the chunk sizes.
class LineSplitter {
public:
  // Takes the next bytes of the body and appends to `lines` every line that
  // a line feed completed (without that line feed).
  void feed(std::string_view bytes, std::vector<std::string>& lines);
  // At the end of the body: the text after the last line feed, if any. The
  // splitter is then empty again.
  std::optional<std::string> finish();

private:
  std::string pending_;
};

// True when `line` holds nothing but spaces, tabs, carriage returns and
// line feeds (or nothing at all).
bool is_blank_line(std::string_view line);

// Every line of a whole body that is not blank, in order.
std::vector<std::string> stream_lines(std::string_view body);

}  // namespace brv::records
