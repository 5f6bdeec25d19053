/*
 * Runs interactive prompts on a terminal. confirm, select and input_text each check that input and
 * output are terminals, then open a Session that puts the input in raw mode and reads keys. Each
 * then loops: draw a frame with a Canvas, read one key. Canvas remembers how many rows its last
 * frame took and erases them before each new frame; finish writes one last line and a line break.
 * Shown text first passes through sanitize_server_text, via clean_text or wrap_words. Esc, Ctrl+C
 * and end of input end a prompt through cancel_error, leaving its head on screen.
 */
#include "output/prompt.h"

#include <cerrno>
#include <mutex>
#include <optional>

#include "output/server_text.h"
#include "output/stderr_lock.h"
#include "platform/keys.h"
#include "platform/raw_mode.h"
#include "platform/unique_fd.h"
#include "text/utf8.h"

namespace brv::output {
namespace {

using error::ErrorSource;
using platform::Key;
using platform::KeyCode;

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kGreen = "\x1b[32m";
constexpr const char* kBoldGreen = "\x1b[1;32m";
constexpr const char* kReset = "\x1b[0m";
constexpr const char* kMarker = "\xE2\x9D\xAF";  // ❯

// `in` made safe for the terminal (sanitize_server_text: whole escape
// sequences and control characters dropped, invalid bytes as U+FFFD) and cut
// to `max_chars` characters with an ellipsis. Returns the text and its
// length in characters.
std::pair<std::string, std::size_t> clean_text(std::string_view in, std::size_t max_chars) {
  std::string out = sanitize_server_text(in);
  const std::size_t count = text::char_count(out);
  if (count <= max_chars) return {out, count};
  // With no room, even the ellipsis would not fit, so nothing is shown.
  if (max_chars == 0) return {std::string(), 0};
  std::size_t end = 0;
  // Keeps max_chars - 1 characters and appends the ellipsis: "abcdef" at 4 becomes "abc…", 4
  // characters wide.
  for (std::size_t k = 0; k + 1 < max_chars; ++k) end += text::lenient_char_length(out, end);
  out.resize(end);
  out += "\xE2\x80\xA6";  // …
  return {out, max_chars};
}

// `text` (one line, made safe) in rows of at most `width` characters,
// broken at spaces; a word longer than a row is broken inside. Each row with
// its width in characters. Nothing is cut.
std::vector<std::pair<std::string, std::size_t>> wrap_words(std::string_view text, std::size_t width) {
  std::vector<std::pair<std::string, std::size_t>> rows(1);
  auto add_word = [&](std::string_view word) {
    std::size_t chars = text::char_count(word);
    auto* row = &rows.back();
    // A word that does not fit after a space starts a new row: "ab cd" at width 4 gives the rows
    // "ab" and "cd".
    if (row->second > 0 && row->second + 1 + chars > width) {
      rows.emplace_back();
      row = &rows.back();
    } else if (row->second > 0) {
      row->first += ' ';
      row->second += 1;
    }
    // A word longer than the room is split: "abcdefghij" on an empty row of width 4 gives "abcd",
    // "efgh" and then "ij".
    while (row->second + chars > width) {  // a word wider than a row
      const std::size_t room = width - row->second;
      std::size_t cut = 0;
      for (std::size_t taken = 0; taken < room; ++taken) cut += text::lenient_char_length(word, cut);
      row->first += word.substr(0, cut);
      row->second += room;
      word.remove_prefix(cut);
      chars -= room;
      rows.emplace_back();
      row = &rows.back();
    }
    row->first += word;
    row->second += chars;
  };
  std::size_t start = 0;
  // The <= lets the word after the last space be handled; runs of spaces produce no empty words,
  // and empty text yields one empty row.
  while (start <= text.size()) {
    std::size_t space = text.find(' ', start);
    if (space == std::string_view::npos) space = text.size();
    if (space > start) add_word(text.substr(start, space - start));
    start = space + 1;
  }
  return rows;
}

// Draws frames on the prompt's output and remembers how many rows the last
// frame took, so the next frame replaces it.
class Canvas {
public:
  // Falls back to 80 columns by 24 rows when the size is unknown.
  Canvas(const PromptTerminal& terminal) : terminal_(terminal) {
    auto size = platform::terminal_size(terminal.output_fd);
    columns_ = size ? size->cols : 80;
    rows_ = size ? size->rows : 24;
  }

  std::size_t columns() const { return columns_; }
  std::size_t rows() const { return rows_; }

  std::string style(const char* code, std::string_view text) const {
    if (!terminal_.styled) return std::string(text);
    return std::string(code) + std::string(text) + kReset;
  }

  // Replaces the previous frame by `lines` (each given with its width in
  // characters); the cursor stays at the end of the last line.
  Status draw(const std::vector<std::pair<std::string, std::size_t>>& lines) {
    std::string frame = erase_sequence();
    std::size_t rows = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (k > 0) frame += "\r\n";
      frame += lines[k].first;
      rows += lines[k].second == 0 ? 1 : (lines[k].second + columns_ - 1) / columns_;
      // A line whose width is an exact multiple of the columns leaves the cursor one row further
      // down: 80 characters at 80 columns counts 2 rows, so the next erase moves up far enough.
      if (lines[k].second > 0 && lines[k].second % columns_ == 0) ++rows;  // cursor wrapped past the end
    }
    drawn_rows_ = rows;
    return write(frame);
  }

  // Replaces the previous frame by `line` and ends it with a line feed.
  Status finish(const std::string& line) {
    std::string frame = erase_sequence() + line + "\r\n";
    drawn_rows_ = 0;
    return write(frame);
  }

  Status write(std::string_view bytes) {
    std::lock_guard<std::mutex> lock(stderr_mutex());
    // A failed write becomes a "Prompt failed" error carrying the platform's cause.
    if (auto failure = platform::write_all(terminal_.output_fd, bytes)) return prompt_failed(failure);
    return {};
  }

private:
  std::string erase_sequence() const {
    std::string s = "\r";
    // Moves up from the last drawn row to the first, then ESC[J clears to the end of the screen;
    // with nothing drawn this is just a carriage return and an erase.
    if (drawn_rows_ > 1) s += "\x1b[" + std::to_string(drawn_rows_ - 1) + "A";
    s += "\x1b[J";
    return s;
  }

  const PromptTerminal& terminal_;
  std::size_t columns_ = 80;
  std::size_t rows_ = 24;
  std::size_t drawn_rows_ = 0;
};

// Raw mode on the input plus a key reader; failures become "Prompt failed".
class Session {
public:
  // The RawModeGuard moves into the Session, so it lives exactly as long as the Session does.
  static Result<Session> open(const PromptTerminal& terminal) {
    auto raw = platform::RawModeGuard::enter(terminal.input_fd);
    if (!raw) return prompt_failed(raw.error().source_ptr());
    return Session(std::move(*raw), terminal.input_fd);
  }

  Result<Key> next_key() {
    auto key = reader_.read_key();
    if (!key) return prompt_failed(key.error().source_ptr());
    return key;
  }

private:
  Session(platform::RawModeGuard raw, int fd) : raw_(std::move(raw)), reader_(fd) {}
  platform::RawModeGuard raw_;
  platform::KeyReader reader_;
};

// The failure a key ends the prompt with, if it is a cancelling key.
std::optional<CliError> cancel_error(const Key& key) {
  // Esc counts as a quit attempt, reported with kQuitNotAllowed; callers can have confirm ignore
  // it instead.
  if (key.code == KeyCode::Esc) return prompt_failed(ErrorSource::make(kQuitNotAllowed));
  if (key.is_ctrl('c')) return prompt_failed(ErrorSource::make(kPromptInterrupted));
  if (key.code == KeyCode::Eof) return prompt_failed(ErrorSource::make(kPromptInputClosed));
  return std::nullopt;
}

const platform::TerminalProbe& probe_of(const PromptTerminal& terminal) {
  // A prompt terminal without a probe uses the system probe.
  return terminal.probe != nullptr ? *terminal.probe : platform::system_terminal_probe();
}

}  // namespace

CliError prompt_failed(error::SourcePtr cause) { return CliError::io("Prompt failed", std::move(cause)); }

CliError cannot_confirm_error() {
  return error::user_error_with_hint("Cannot confirm in a non-interactive environment.",
                                     "Use --yes to skip the confirmation prompt.");
}

bool prompt_is_interactive(const PromptTerminal& terminal) {
  const auto& probe = probe_of(terminal);
  // Both descriptors must be terminals: keys come from the input and frames go to the output.
  return probe.is_terminal(terminal.input_fd) && probe.is_terminal(terminal.output_fd);
}

Result<bool> confirm(std::string_view question, bool default_answer, const PromptTerminal& terminal,
                     bool escape_ignored) {
  if (!prompt_is_interactive(terminal)) return cannot_confirm_error();
  BRV_TRY(Session session, Session::open(terminal));
  Canvas canvas(terminal);
  // The whole question, over as many rows as it needs (one column is kept
  // free so the cursor never waits at the edge); the choices follow on the
  // last row when they fit there.
  const std::size_t width = canvas.columns() > 1 ? canvas.columns() - 1 : 1;
  const std::string choices = default_answer ? "[Y/n]" : "[y/N]";
  std::vector<std::pair<std::string, std::size_t>> rows = wrap_words(sanitize_server_text(question), width);
  std::string head;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k > 0) head += "\r\n";
    head += canvas.style(kBold, rows[k].first);
    // head keeps the styled question without the choices, for the final frame; the rows keep their
    // unstyled widths for row counting.
    rows[k].first = canvas.style(kBold, rows[k].first);
  }
  head += " ";
  // The choices, with a space on each side, join the last row only when they fit: "Continue?"
  // needs 9 + 5 + 2 = 16 columns.
  if (rows.back().second + choices.size() + 2 <= width) {
    rows.back().first += " " + canvas.style(kDim, choices) + " ";
    rows.back().second += choices.size() + 2;
  } else {
    rows.emplace_back(canvas.style(kDim, choices) + " ", choices.size() + 1);
  }
  BRV_TRY_STATUS(canvas.draw(rows));

  std::optional<bool> answer;
  while (!answer) {
    BRV_TRY(Key key, session.next_key());
    // When Esc is ignored it neither cancels nor answers.
    if (escape_ignored && key.code == KeyCode::Esc) continue;
    if (auto failure = cancel_error(key)) {
      (void)canvas.finish(head);
      return *failure;
    }
    if (key.code == KeyCode::Enter) {
      answer = default_answer;
    } else if (key.code == KeyCode::Char && !key.ctrl && !key.alt) {
      if (key.ch == U'y' || key.ch == U'Y') answer = true;
      if (key.ch == U'n' || key.ch == U'N') answer = false;
    }
  }
  // The final frame shows the question followed by the answer in green.
  BRV_TRY_STATUS(canvas.finish(head + canvas.style(kGreen, *answer ? "yes" : "no")));
  return *answer;
}

Result<std::size_t> select(std::string_view title, const std::vector<std::string>& items, std::size_t default_index,
                           const PromptTerminal& terminal) {
  if (!prompt_is_interactive(terminal)) return prompt_failed(ErrorSource::make(kNotATerminal));
  if (items.empty()) return prompt_failed(ErrorSource::make("no items to choose from"));
  BRV_TRY(Session session, Session::open(terminal));
  Canvas canvas(terminal);
  // Hidden under the stderr lock so the escape does not interleave with other stderr writes.
  std::optional<platform::HiddenCursorGuard> hidden;
  {
    std::lock_guard<std::mutex> lock(stderr_mutex());
    hidden.emplace(terminal.output_fd);
  }
  struct ShowCursorUnderLock {
    std::optional<platform::HiddenCursorGuard>& guard;
    // Releases the guard under the same lock on every return, including the early ones from
    // BRV_TRY.
    ~ShowCursorUnderLock() {
      std::lock_guard<std::mutex> lock(stderr_mutex());
      guard.reset();
    }
  } show_again{hidden};

  // Two columns go to the marker or indent and one stays free.
  const std::size_t label_width = canvas.columns() > 3 ? canvas.columns() - 3 : 1;
  std::vector<std::pair<std::string, std::size_t>> labels;
  labels.reserve(items.size());
  for (const auto& item : items) labels.push_back(clean_text(item, label_width));
  auto [title_text, title_width] = clean_text(title, canvas.columns() > 1 ? canvas.columns() - 1 : 1);
  const std::string head = canvas.style(kBold, title_text);

  // The title takes one row and another stays spare; at least one item is shown and never more
  // items than exist.
  const std::size_t visible = std::min(items.size(), canvas.rows() > 2 ? canvas.rows() - 2 : std::size_t{1});
  std::size_t active = default_index < items.size() ? default_index : 0;
  std::size_t top = 0;

  for (;;) {
    if (active < top) top = active;
    // Scrolls the window just enough to show active: with 5 visible and active 7, top becomes 3
    // and rows 3 to 7 are drawn.
    if (active >= top + visible) top = active - visible + 1;
    std::vector<std::pair<std::string, std::size_t>> lines;
    lines.emplace_back(head, title_width);
    for (std::size_t k = top; k < top + visible; ++k) {
      const bool is_active = k == active;
      std::string line = is_active ? canvas.style(kBoldGreen, kMarker) + " " : std::string("  ");
      line += labels[k].first;
      lines.emplace_back(std::move(line), labels[k].second + 2);
    }
    BRV_TRY_STATUS(canvas.draw(lines));

    BRV_TRY(Key key, session.next_key());
    if (auto failure = cancel_error(key)) {
      (void)canvas.finish(head);
      return *failure;
    }
    const std::size_t last = items.size() - 1;
    switch (key.code) {
      case KeyCode::Enter:
        BRV_TRY_STATUS(canvas.finish(head + " " + canvas.style(kGreen, labels[active].first)));
        return active;
      case KeyCode::Up:
      case KeyCode::BackTab:
        // Moving up from the first item wraps to the last; moving down below wraps to the first.
        active = active == 0 ? last : active - 1;
        break;
      case KeyCode::Down:
      case KeyCode::Tab:
        active = active == last ? 0 : active + 1;
        break;
      case KeyCode::Home:
        active = 0;
        break;
      case KeyCode::End:
        active = last;
        break;
      case KeyCode::PageUp:
        // Pages by the number of visible rows, clamped at the ends rather than wrapping.
        active = active > visible ? active - visible : 0;
        break;
      case KeyCode::PageDown:
        active = std::min(last, active + visible);
        break;
      case KeyCode::Char:
        if (!key.ctrl && !key.alt && key.ch == U'k') active = active == 0 ? last : active - 1;
        if (!key.ctrl && !key.alt && key.ch == U'j') active = active == last ? 0 : active + 1;
        break;
      default:
        break;
    }
  }
}

Result<std::string> input_text(const TextInput& input, const PromptTerminal& terminal) {
  if (!prompt_is_interactive(terminal)) return prompt_failed(ErrorSource::make(kNotATerminal));
  BRV_TRY(Session session, Session::open(terminal));
  Canvas canvas(terminal);
  // The prompt is cut to the terminal width; the typed text is not cut.
  auto [prompt_text, prompt_width] = clean_text(input.prompt, canvas.columns());
  std::string head = canvas.style(kBold, prompt_text);
  std::size_t head_width = prompt_width;
  if (input.show_default && input.default_value && !input.default_value->empty()) {
    auto [shown, shown_width] = clean_text(*input.default_value, canvas.columns());
    std::string bracketed = "[";
    bracketed += shown;
    bracketed += ']';
    head += ' ';
    head += canvas.style(kDim, bracketed);
    // Three extra columns: the space before the brackets and the two brackets.
    head_width += shown_width + 3;
  }
  head += ": ";
  head_width += 2;

  std::string typed;
  for (;;) {
    BRV_TRY_STATUS(canvas.draw({{head + typed, head_width + text::char_count(typed)}}));
    BRV_TRY(Key key, session.next_key());
    if (auto failure = cancel_error(key)) {
      (void)canvas.finish(head + typed);
      return *failure;
    }
    if (key.code == KeyCode::Enter) {
      const bool empty = typed.empty() && (!input.default_value || input.default_value->empty());
      // Enter is refused when nothing was typed and there is no non-empty default, unless
      // allow_empty is set.
      if (input.allow_empty || !empty) break;
      continue;
    }
    if (key.code == KeyCode::Backspace) {
      text::pop_last_char(typed);
    } else if (key.is_printable() && !(key.ch >= 0x80 && key.ch <= 0x9F)) {
      typed += key.text;
    }
  }
  // An empty entry takes the default. The answer is returned as stored, and only its displayed
  // copy is cleaned and clipped.
  std::string answer = typed.empty() && input.default_value ? *input.default_value : typed;
  auto [shown_answer, unused] = clean_text(answer, canvas.columns());
  (void)unused;
  BRV_TRY_STATUS(canvas.finish(canvas.style(kBold, prompt_text) + ": " + canvas.style(kGreen, shown_answer)));
  return answer;
}

}  // namespace brv::output
