/*
 * Works out the upsert's compact length and the key's canonical text for one record without
 * building the upsert. Each cell goes through emit_cell: key values into text writers that keep
 * their text, other values into a writer that only counts bytes. Only the members that survive are
 * summed. The constructor works out, for each column, its name's JSON length and whether a later
 * column of the same name in the same map replaces it. For key columns it also assigns a slot, a
 * `["name",` prefix and a place in name order. Writers sits behind a unique_ptr so the strings the
 * writers point into never move when a RowCheck moves.
 */
#include "commands/ravo/rows_import/row_check.h"

#include <algorithm>
#include <deque>

#include "commands/ravo/rows_import/batch_size.h"
#include "commands/ravo/rows_import/cell_values.h"
#include "commands/ravo/rows_import/row_operation.h"
#include "commands/ravo/rows_import/unique_key.h"
#include "json/text_writer.h"

namespace brv::commands::ravo::rows_import {

struct RowCheck::Writers {
  explicit Writers(std::size_t key_count) : key_values(key_count) {
    // key_values is sized once here and never grows, so its strings stay put; the deque keeps each
    // writer at its address while later ones are added.
    for (std::string& text : key_values) keys.emplace_back(text);
  }

  // The values one after the other, each as a top-level value: the count
  // grows by each one's length.
  std::size_t counted = 0;
  json::TextWriter counter{counted, json::Style::Compact};
  std::vector<std::string> key_values;  // each key column's canonical value text
  std::deque<KeyValueWriter> keys;      // the writer of each of key_values
};

RowCheck::RowCheck(RowCheck&&) noexcept = default;
RowCheck& RowCheck::operator=(RowCheck&&) noexcept = default;
RowCheck::~RowCheck() = default;

Result<RowCheck> RowCheck::for_columns(const std::vector<MappedColumn>& columns) {
  RowOperation empty;
  empty.type = "upsert";
  // The length of an upsert with only its type and empty maps; check adds each member's bytes and
  // the commas to it.
  BRV_TRY(std::size_t empty_bytes, operation_bytes(empty));
  return RowCheck(columns, empty_bytes);
}

RowCheck::RowCheck(const std::vector<MappedColumn>& columns, std::size_t empty_bytes)
    : columns_(&columns), empty_bytes_(empty_bytes), members_(columns.size()) {
  std::vector<std::string_view> key_names;  // by slot
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const MappedColumn& mapped = columns[i];
    Member& member = members_[i];
    // Counts the name as a JSON string: the name ab gives "ab", 4 bytes.
    json::TextWriter counter(member.name_bytes, json::Style::Compact);
    counter.string(mapped.column->name);
    // A map member written twice keeps the later value.
    member.written = std::none_of(columns.begin() + static_cast<std::ptrdiff_t>(i) + 1, columns.end(),
                                  [&](const MappedColumn& later) {
                                    // Key and values are separate maps, so a key column and a
                                    // value column of the same name are both written.
                                    return later.is_key == mapped.is_key && later.column->name == mapped.column->name;
                                  });
    if (!mapped.is_key) continue;
    member.key_slot = key_names.size();
    key_names.push_back(mapped.column->name);
    std::string prefix = "[";
    json::write_json_string(prefix, mapped.column->name);
    key_prefixes_.push_back(prefix + ",");
    // An overridden key column is still checked in each record but is left out of the key text.
    if (member.written) key_order_.push_back(member.key_slot);
  }
  // Orders the slots by their names' bytes, so key text matches whatever order the columns are
  // mapped in.
  std::sort(key_order_.begin(), key_order_.end(), [&](std::size_t a, std::size_t b) {
    return key_names[a] < key_names[b];
  });
  writers_ = std::make_unique<Writers>(key_names.size());
}

Result<std::size_t> RowCheck::check(const csv::CsvRecord& record, std::size_t index) {
  std::size_t bytes = empty_bytes_;
  std::size_t written[2] = {0, 0};  // values, key members
  std::size_t& counted = writers_->counted;
  json::TextWriter& counter = writers_->counter;
  for (std::size_t i = 0; i < columns_->size(); ++i) {
    const MappedColumn& mapped = (*columns_)[i];
    const Member& member = members_[i];
    const std::string_view cell = record[mapped.header_index];
    std::size_t value_bytes = 0;
    if (mapped.is_key) {
      KeyValueWriter& value = writers_->keys[member.key_slot];
      // Clears the previous record's value before this record's cell is written.
      value.restart();
      CellCheck checked = emit_cell(cell, *mapped.column, mapped.format, value);
      if (!checked) return cell_refused_error(index, mapped.column->name, checked.error().message);
      // The empty check runs only after conversion succeeds, so a refused cell reports the refusal
      // instead.
      if (value.is_empty_value()) return empty_key_error(index, mapped.column->name);
      value_bytes = value.compact_length();
    } else {
      // The counter never resets; a value's length is how far the count moved while writing it.
      const std::size_t before = counted;
      CellCheck checked = emit_cell(cell, *mapped.column, mapped.format, counter);
      if (!checked) return cell_refused_error(index, mapped.column->name, checked.error().message);
      value_bytes = counted - before;
    }
    if (!member.written) continue;
    // For the name "id" (4 bytes as JSON) and the value 42 (2 bytes), this adds 4 + 1 + 2 = 7.
    bytes += member.name_bytes + 1 + value_bytes;  // "name":value
    ++written[mapped.is_key ? 1 : 0];
  }
  // Commas are counted per map: 2 key members and 3 values add 1 + 2 = 3, and an empty map adds
  // none.
  for (const std::size_t count : written) bytes += count == 0 ? 0 : count - 1;  // the commas between members

  key_text_.clear();
  key_text_ += '[';
  for (std::size_t slot : key_order_) {
    // A size above 1 means something already follows the '[' in key_text_, so a comma is needed
    // first.
    if (key_text_.size() > 1) key_text_ += ',';
    key_text_ += key_prefixes_[slot];
    key_text_ += writers_->key_values[slot];
    key_text_ += ']';
  }
  // With key columns b then a, this gives [["a",1],["b","x"]].
  key_text_ += ']';
  return bytes;
}

}  // namespace brv::commands::ravo::rows_import
