/*
 * Splits streamed bytes into newline-ended lines under a byte cap. The part of a line received so
 * far is kept in pending_ between feeds.
 */
#include "records/workers/stream_framing.h"

namespace brv::records {

std::string stream_line_too_long_text(std::size_t max_line) {
  // A cap of whole mebibytes is shown in MiB: 8388608 gives "8 MiB", while 1000000 gives "1000000
  // bytes".
  if (max_line % (1024 * 1024) == 0) {
    return "a line of the stream is longer than " + std::to_string(max_line / (1024 * 1024)) + " MiB";
  }
  return "a line of the stream is longer than " + std::to_string(max_line) + " bytes";
}

bool LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
  for (;;) {
    const std::size_t lf = bytes.find('\n');
    const std::size_t piece = lf == std::string_view::npos ? bytes.size() : lf;
    // The check counts the pending part plus the new piece, so a line spread over many feeds is
    // capped as a whole; the newline itself is not counted.
    if (pending_.size() + piece > max_line_) {
      // Swapping with an empty string releases the pending buffer's memory, which clear() would
      // keep.
      std::string().swap(pending_);
      return false;
    }
    pending_.append(bytes.substr(0, piece));
    if (lf == std::string_view::npos) return true;
    lines.push_back(std::move(pending_));
    // Moving from pending_ leaves it valid but unspecified, so it is cleared before being reused.
    pending_.clear();
    bytes.remove_prefix(lf + 1);
  }
}

bool LineSplitter::feed(std::string_view bytes, const std::function<void(std::string_view)>& on_line) {
  for (;;) {
    const std::size_t lf = bytes.find('\n');
    const std::size_t piece = lf == std::string_view::npos ? bytes.size() : lf;
    if (pending_.size() + piece > max_line_) {
      std::string().swap(pending_);
      return false;
    }
    if (lf == std::string_view::npos) {
      pending_.append(bytes);
      return true;
    }
    // With nothing pending, the line goes to on_line straight from the input without a copy.
    if (pending_.empty()) {
      on_line(bytes.substr(0, lf));
    } else {
      pending_.append(bytes.substr(0, lf));
      on_line(pending_);
      pending_.clear();
    }
    bytes.remove_prefix(lf + 1);
  }
}

// Returns the trailing text that had no newline, such as "abc" after feeding "x\nabc"; nothing
// pending gives none.
std::optional<std::string> LineSplitter::finish() {
  if (pending_.empty()) return std::nullopt;
  std::string rest = std::move(pending_);
  pending_.clear();
  return rest;
}

bool is_blank_line(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::vector<std::string> stream_lines(std::string_view body) {
  // A whole body is already in memory: no line cap.
  LineSplitter splitter(body.size());
  std::vector<std::string> lines;
  (void)splitter.feed(body, lines);
  if (auto rest = splitter.finish()) lines.push_back(std::move(*rest));
  std::vector<std::string> out;
  for (std::string& line : lines) {
    // Blank lines, including a lone "\r" from CRLF endings, are dropped; kept lines still end with
    // any "\r" they had.
    if (!is_blank_line(line)) out.push_back(std::move(line));
  }
  return out;
}

}  // namespace brv::records
