/*
 * Splits text into display lines lazily. Each call to next() either hands out a line already
 * packed into pending_, or reads the next "\n"-terminated text line from rest_ at pos_ and packs
 * its words into pending_. collect() drains what is left.
 */
#include "workers_ui/ui/wrap_text.h"

#include "output/unicode.h"

namespace brv::workers_ui::ui {

std::optional<tui::Line> WrappedTextLines::next() {
  // Loops because a line that is only white space packs no words, so the next text line must be
  // read.
  while (pending_.empty()) {
    if (pos_ >= rest_.size()) return std::nullopt;
    const auto end = rest_.find('\n', pos_);
    std::string_view line(rest_.data() + pos_, (end == std::string::npos ? rest_.size() : end) - pos_);
    pos_ = end == std::string::npos ? rest_.size() : end + 1;
    // A "\r" is dropped only before a "\n". A final line with no "\n" keeps a trailing "\r".
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (line.empty()) {
      // An empty text line queues one empty display line, and the loop stops so that it is handed
      // out.
      pending_.emplace_back();
      break;
    }
    std::string current;
    for (auto& word : output::split_whitespace(line)) {
      if (current.empty()) {
        current = std::move(word);
      } else if (current.size() + 1 + word.size() <= width_) {
        current += ' ';
        current += word;
      } else {
        pending_.push_back(std::move(current));
        current = std::move(word);
      }
    }
    if (!current.empty()) pending_.push_back(std::move(current));
  }
  tui::Line out(std::move(pending_.front()));
  pending_.pop_front();
  return out;
}

std::vector<tui::Line> WrappedTextLines::collect() {
  std::vector<tui::Line> lines;
  while (auto line = next()) lines.push_back(std::move(*line));
  return lines;
}

}  // namespace brv::workers_ui::ui
