/*
 * Turns the property values of data-source pages on a JSON tape into cell text, and sets rows
 * aside as they arrive so they can be printed together at the end. take() first tries take_line,
 * which stores each row as a finished tab-separated line laid out by the first row's property
 * names. Once a row brings a name those lines lack, it switches for good to length-prefixed cell
 * records with numbered columns and tracked widths. print() either writes the line spool out as it
 * is, or gives each column number its place by byte order of name, lays the earlier lines out
 * again, then decodes the cell records. Output goes out in pieces of 64 KiB.
 */
#include "commands/datasources/page_rendering.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "json/text_writer.h"
#include "output/server_text.h"
#include "output/table.h"

namespace brv::commands::datasources {
namespace {

constexpr std::string_view kCheckMark = "\u2713";

using json::Tape;
using Index = Tape::Index;
using Kind = Tape::Kind;

std::string_view string_or_empty(const Tape& tape, Index value) {
  return tape.is(value, Kind::String) ? tape.string(value) : std::string_view();
}

bool is_true(const Tape& tape, Index value) { return tape.is(value, Kind::True); }

// A number member as compact JSON text (whatever the member holds); empty
// when missing or null.
std::string number_text(const Tape& tape, Index value) {
  // A missing or null member gives an empty cell. Numbers are formatted from their parsed value,
  // and any other kind (string, boolean, object) falls through to its compact JSON text.
  if (value == Tape::npos || tape.kind(value) == Kind::Null) return {};
  if (tape.kind(value) == Kind::Number) {
    const json::Number& n = tape.number(value);
    char buf[32];
    switch (n.kind) {
      case json::Number::Kind::U64: return std::string(buf, std::to_chars(buf, buf + sizeof buf, n.u).ptr);
      case json::Number::Kind::I64: return std::string(buf, std::to_chars(buf, buf + sizeof buf, n.i).ptr);
      case json::Number::Kind::F64: return std::string(buf, json::format_double(n.f, buf));
    }
  }
  // Reached for every kind but Number, so a string member comes out quoted, as JSON text.
  std::string text;
  json::TextWriter writer(text, json::Style::Compact);
  tape.write(writer, value);
  return text;
}

std::string rich_text(const Tape& tape, Index value) {
  std::string text;
  if (!tape.is(value, Kind::Array)) return text;
  // Starts at the first element (value + 1), and tape.end(element) moves to the next sibling. Each
  // element's "plain_text" is concatenated with no separator, and elements without one add
  // nothing.
  for (Index element = value + 1; element < tape.end(value); element = tape.end(element)) {
    text += string_or_empty(tape, tape.find(element, "plain_text"));
  }
  return text;
}

// Texts joined with ", ".
void join_into(std::string& out, std::string_view text, bool& first) {
  if (!first) out += ", ";
  out += text;
  first = false;
}

std::string names(const Tape& tape, Index value) {
  std::string out;
  if (!tape.is(value, Kind::Array)) return out;
  bool first = true;
  for (Index element = value + 1; element < tape.end(value); element = tape.end(element)) {
    const Index name = tape.find(element, "name");
    if (tape.is(name, Kind::String)) join_into(out, tape.string(name), first);
  }
  return out;
}

std::string people(const Tape& tape, Index value) {
  std::string out;
  if (!tape.is(value, Kind::Array)) return out;
  bool first = true;
  for (Index user = value + 1; user < tape.end(value); user = tape.end(user)) {
    // Users with no label at all are skipped rather than shown as an empty entry between commas.
    if (std::optional<std::string> label = person_label(tape, user)) join_into(out, *label, first);
  }
  return out;
}

std::string relation(const Tape& tape, Index value) {
  // Shows only how many entries there are, not what they are: three relations give "3 related",
  // and an empty array gives an empty cell.
  if (!tape.is(value, Kind::Array) || tape.element_count(value) == 0) return {};
  return fmt::format("{} related", tape.element_count(value));
}

std::string date(const Tape& tape, Index value) {
  if (value == Tape::npos) return {};
  // Start alone when there is no non-empty end, otherwise "start → end". A date with an end but no
  // start still gets the arrow after an empty start.
  std::string text(string_or_empty(tape, tape.find(value, "start")));
  const std::string_view end = string_or_empty(tape, tape.find(value, "end"));
  if (end.empty()) return text;
  text += " \u2192 ";
  text += end;
  return text;
}

std::string unique_id(const Tape& tape, Index value) {
  if (value == Tape::npos) return {};
  const std::string number = number_text(tape, tape.find(value, "number"));
  const std::string_view prefix = string_or_empty(tape, tape.find(value, "prefix"));
  // For example, prefix "TASK" and number 42 give "TASK-42", while no prefix gives "42".
  return prefix.empty() ? number : fmt::format("{}-{}", prefix, number);
}

std::string formula(const Tape& tape, Index value) {
  if (value == Tape::npos) return {};
  const std::string_view type = string_or_empty(tape, tape.find(value, "type"));
  if (type == "string") return std::string(string_or_empty(tape, tape.find(value, "string")));
  if (type == "number") return number_text(tape, tape.find(value, "number"));
  if (type == "boolean") return is_true(tape, tape.find(value, "boolean")) ? std::string(kCheckMark) : std::string();
  // Only the start of a date formula is shown, unlike a date property, which also shows its end.
  if (type == "date") return std::string(string_or_empty(tape, tape.find(tape.find(value, "date"), "start")));
  return {};
}

// The numbers of a set-aside row, in the byte order of the host.
void put_size(std::string& out, std::size_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }
// memcpy because p points into a string buffer at any offset, where a size_t may not be aligned.
std::size_t get_size(const char* p) {
  std::size_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

// Sends the lines gathered in `text` once they make a piece worth a write.
IoStatus send_full_piece(output::StdoutLock& out, std::string& text) {
  constexpr std::size_t kOutputPiece = 64 * 1024;
  // Smaller amounts stay in `text` to be joined by later lines. Whatever remains at the end is
  // written by the caller.
  if (text.size() < kOutputPiece) return {};
  if (IoStatus sent = out.write(text); !sent) return sent;
  text.clear();
  return {};
}

}  // namespace

std::optional<std::string> person_label(const Tape& tape, Index user) {
  if (!tape.is(user, Kind::Object)) return std::nullopt;
  const std::string_view name = string_or_empty(tape, tape.find(user, "name"));
  if (!name.empty()) return std::string(name);
  const std::string_view email = string_or_empty(tape, tape.find(tape.find(user, "person"), "email"));
  if (!email.empty()) return std::string(email);
  const std::string_view id = string_or_empty(tape, tape.find(user, "id"));
  if (!id.empty()) return std::string(id);
  return std::nullopt;
}

std::string render_property_value(const Tape& tape, Index property) {
  const Index type_value = tape.find(property, "type");
  if (!tape.is(type_value, Kind::String)) return {};
  const std::string_view type = tape.string(type_value);
  // The value sits under a member named after the type, e.g. {"type": "select", "select": {"name":
  // "Done"}} gives "Done". Types not listed below give an empty cell.
  const Index value = tape.find(property, type);
  if (type == "title" || type == "rich_text") return rich_text(tape, value);
  if (type == "url" || type == "email" || type == "phone_number" || type == "created_time" ||
      type == "last_edited_time") {
    return std::string(string_or_empty(tape, value));
  }
  if (type == "number") return number_text(tape, value);
  if (type == "select" || type == "status") return std::string(string_or_empty(tape, tape.find(value, "name")));
  if (type == "multi_select" || type == "files") return names(tape, value);
  if (type == "people") return people(tape, value);
  if (type == "created_by" || type == "last_edited_by") return person_label(tape, value).value_or(std::string());
  if (type == "checkbox") return is_true(tape, value) ? std::string(kCheckMark) : std::string();
  if (type == "relation") return relation(tape, value);
  if (type == "date") return date(tape, value);
  if (type == "unique_id") return unique_id(tape, value);
  if (type == "formula") return formula(tape, value);
  return {};
}

bool PageRows::take_line(const Tape& tape, Index page) {
  const Index properties = tape.find(page, "properties");
  keys_.clear();
  if (tape.is(properties, Kind::Object)) tape.members(properties, keys_);
  // count_ has already been raised by take(), so 1 means the first row, which alone fixes the line
  // columns.
  if (count_ == 1) {
    for (const Index key : keys_) line_columns_.emplace_back(tape.string(key));
  }
  // Both in byte order: each name is found at or after the column of the one before.
  record_.clear();
  output::append_sanitized_server_text(record_, string_or_empty(tape, tape.find(page, "id")));
  std::size_t column = 0;
  for (const Index key : keys_) {
    const std::string_view name = tape.string(key);
    // A tab for every line column this row lacks. With columns [A, B, C] and a row holding A and
    // C, the record becomes "id\tA\t\tC\n", one tab per column.
    for (; column < line_columns_.size() && line_columns_[column] != name; ++column) record_ += '\t';
    // The name is not among the first row's columns. The partly built record_ is dropped, and
    // take() rebuilds the row as cells.
    if (column == line_columns_.size()) return false;
    record_ += '\t';
    output::append_sanitized_server_text(record_, render_property_value(tape, key + 1));
    ++column;
  }
  for (; column < line_columns_.size(); ++column) record_ += '\t';
  record_ += '\n';
  return true;
}

// A row set aside: its length, then the ID and each cell (a column number
// and the text), each text after its length.
Status PageRows::take(const Tape& tape, Index page) {
  ++count_;
  // Table mode never sets lines aside, since a table needs every cell's width before its first
  // line.
  if (!table_ && lines_open_) {
    if (take_line(tape, page)) return line_spool_.append(record_);
    // A column the lines do not have: from here on rows are set aside as
    // cells, by column numbers that start with the lines' columns.
    lines_open_ = false;
    // numbers_ is still empty here, so the line columns get numbers 0..n-1 in their byte order,
    // and relay_lines can find them by name. Their widths stay 0 because only plain lines use
    // them.
    for (const std::string& name : line_columns_) {
      numbers_.emplace(name, numbers_.size());
      widths_.push_back(0);
    }
  }
  // The leading size_t is a placeholder for the record's length, filled in at the end once all
  // cells are known.
  record_.assign(sizeof(std::size_t), '\0');
  // Record layout: [length][ID length][ID], then for each property [column number][cell
  // length][cell text]. The ID carries no column number because it always goes to cell 0.
  id_width_ = std::max(id_width_, put_cell(string_or_empty(tape, tape.find(page, "id"))));
  const Index properties = tape.find(page, "properties");
  if (tape.is(properties, Kind::Object)) {
    keys_.clear();
    tape.members(properties, keys_);
    for (const Index key : keys_) {
      const std::string_view name = tape.string(key);
      auto at = numbers_.find(name);
      if (at == numbers_.end()) {
        at = numbers_.emplace(std::string(name), numbers_.size()).first;
        widths_.push_back(0);
      }
      put_size(record_, at->second);
      // The property's value follows its key on the tape, hence key + 1.
      const std::size_t width = put_cell(render_property_value(tape, key + 1));
      widths_[at->second] = std::max(widths_[at->second], width);
    }
  }
  const std::size_t length = record_.size() - sizeof(std::size_t);
  std::memcpy(record_.data(), &length, sizeof length);
  return spool_.append(record_);
}

// The cell made safe, after its length; its width in its column.
std::size_t PageRows::put_cell(std::string_view text) {
  // Reserves the length slot, appends the sanitized text, then backfills the slot with the length
  // of the text as written, which may differ from the input. The width returned is measured on
  // that written text.
  const std::size_t at = record_.size();
  put_size(record_, 0);
  output::append_sanitized_server_text(record_, text);
  const std::size_t length = record_.size() - at - sizeof(std::size_t);
  std::memcpy(record_.data() + at, &length, sizeof length);
  return output::column_width(std::string_view(record_).substr(at + sizeof(std::size_t)), output::CellPadding::Characters);
}

IoStatus PageRows::relay_lines(output::StdoutLock& out, std::string& text, const std::vector<std::size_t>& place) const {
  // One cell per numbered column plus the ID at 0. line_place maps each line column to its
  // position among all columns.
  std::vector<std::string_view> cells(place.size() + 1);
  std::vector<std::size_t> line_place;  // of each column of the lines
  for (const std::string& name : line_columns_) line_place.push_back(place[numbers_.find(name)->second]);
  std::string carry;
  return line_spool_.read_back([&](std::string_view piece) -> IoStatus {
    carry.append(piece);
    std::size_t at = 0;
    // carry holds a line split across two spool pieces. Fields split on tabs, which only works
    // because sanitized cells hold no tab or line feed.
    for (std::size_t end = carry.find('\n'); end != std::string::npos; at = end + 1, end = carry.find('\n', at)) {
      std::fill(cells.begin(), cells.end(), std::string_view());
      const std::string_view line(carry.data() + at, end - at);
      std::size_t from = 0;
      for (std::size_t column = 0; column <= line_columns_.size(); ++column) {
        // The last field runs to the end of the line instead of to a tab.
        const std::size_t tab = column < line_columns_.size() ? line.find('\t', from) : line.size();
        cells[column == 0 ? 0 : line_place[column - 1]] = line.substr(from, tab - from);
        from = tab + 1;
      }
      output::append_plain_line(text, cells);
      if (IoStatus sent = send_full_piece(out, text); !sent) return sent;
    }
    // Keeps the unfinished tail so the next piece completes it.
    carry.erase(0, at);
    return {};
  });
}

Status PageRows::print(output::StdoutLock& out) const {
  const output::Listing layout{{}, {}, output::CellPadding::Characters};
  const bool table = table_;
  // No row ever switched to cells, so the line spool is already the output, in order, with nothing
  // to lay out again.
  if (!table && lines_open_) {
    // Every row is a finished line.
    IoStatus written = line_spool_.write_to(out);
    if (written) written = out.flush();
    if (!written) return error::write_output_error(std::move(written).error());
    return {};
  }
  // The columns in ascending byte order of the names: each name's number
  // gets its place.
  std::vector<std::string> headers{"ID"};
  // At least 2, the width of the "ID" header.
  std::vector<std::size_t> widths{std::max<std::size_t>(id_width_, 2)};
  std::vector<std::size_t> place(numbers_.size());
  // The map iterates names in byte order, so place[number] is the output position. With {"B": 0,
  // "A": 1}, place[1] = 1 and place[0] = 2.
  for (const auto& [name, number] : numbers_) {
    place[number] = headers.size();
    headers.push_back(output::sanitize_server_text(name));
    widths.push_back(std::max(widths_[number], output::column_width(headers.back(), layout.padding)));
  }
  std::vector<std::string_view> cells(headers.begin(), headers.end());
  std::string text;
  // Plain output has no header line.
  if (table) output::append_table_line(text, cells, widths, layout);
  if (!table) {
    // Lines set aside before the switch came first, so they are printed before any cell record.
    if (IoStatus relayed = relay_lines(out, text, place); !relayed) {
      return error::write_output_error(std::move(relayed).error());
    }
  }

  std::string carry;
  IoStatus written = spool_.read_back([&](std::string_view piece) -> IoStatus {
    carry.append(piece);
    std::size_t at = 0;
    // A record is decoded only when its length prefix and its whole body are in carry. Otherwise
    // the loop waits for the next piece.
    while (carry.size() - at >= sizeof(std::size_t)) {
      const std::size_t length = get_size(carry.data() + at);
      if (carry.size() - at - sizeof(std::size_t) < length) break;
      const char* p = carry.data() + at + sizeof(std::size_t);
      const char* end = p + length;
      // Columns a row does not have stay empty cells.
      std::fill(cells.begin(), cells.end(), std::string_view());
      std::size_t size = get_size(p);
      cells[0] = std::string_view(p + sizeof size, size);
      p += sizeof size + size;
      while (p < end) {
        const std::size_t number = get_size(p);
        size = get_size(p + sizeof number);
        cells[place[number]] = std::string_view(p + 2 * sizeof size, size);
        p += 2 * sizeof size + size;
      }
      at = static_cast<std::size_t>(end - carry.data());
      if (table) {
        output::append_table_line(text, cells, widths, layout);
      } else {
        output::append_plain_line(text, cells);
      }
      if (IoStatus sent = send_full_piece(out, text); !sent) return sent;
    }
    carry.erase(0, at);
    return {};
  });
  // The last gathered text, under a piece's size, is written before the flush.
  if (written) written = out.write(text);
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

}  // namespace brv::commands::datasources
