#include "records/workers/stream_framing.h"

namespace brv::records {

void LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
  for (;;) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      pending_.append(bytes);
      return;
    }
    pending_.append(bytes.substr(0, lf));
    lines.push_back(std::move(pending_));
    pending_.clear();
    bytes.remove_prefix(lf + 1);
  }
}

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
  LineSplitter splitter;
  std::vector<std::string> lines;
  splitter.feed(body, lines);
  if (auto rest = splitter.finish()) lines.push_back(std::move(*rest));
  std::vector<std::string> out;
  for (std::string& line : lines) {
    if (!is_blank_line(line)) out.push_back(std::move(line));
  }
  return out;
}

}  // namespace brv::records
