/*
 * Runs a CSV import. In order, it checks the input format, fetches the table schema, builds the
 * mapping, snapshots the file to a temporary directory, matches the header record to columns, and
 * validates every row before anything is sent. The header, validation and write passes each take a
 * reader from the snapshot. Unless it is a dry run, write_rows sends the rows as upsert batches
 * one after another through BatchSender. A batch closes at kMaxBatchOperations operations, or when
 * the next row would push its body past kMaxBatchBodyBytes.
 */
#include "commands/ravo/rows_import/import_run.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "api/ravo_call.h"
#include "commands/ravo/rows_import/apply_batch.h"
#include "commands/ravo/rows_import/batch_size.h"
#include "commands/ravo/rows_import/csv_open.h"
#include "commands/ravo/rows_import/header_match.h"
#include "commands/ravo/rows_import/input_format.h"
#include "commands/ravo/rows_import/mapping.h"
#include "commands/ravo/rows_import/row_operation.h"
#include "commands/ravo/rows_import/snapshot.h"
#include "commands/ravo/rows_import/validate.h"

namespace brv::commands::ravo::rows_import {

namespace {

constexpr std::chrono::milliseconds kBatchPause{334};

// The batches of the write pass, sent one at a time in file order.
class BatchSender {
public:
  BatchSender(Context& ctx, const api::ApiClient& client, const std::string& table_id)
      : ctx_(ctx), client_(client), table_id_(table_id) {}

  Status send(const std::vector<RowOperation>& batch) {
    // The pause goes only between batches, never before the first one.
    if (sent_any_) ctx_.clock().sleep_for(kBatchPause);
    BRV_TRY(std::uint64_t upserted, apply_rows_batch(client_, ctx_.clock(), table_id_, batch));
    // The total is the sum of the upserted counts that apply_rows_batch reports, not the number of
    // rows read.
    imported_ += upserted;
    sent_any_ = true;
    return {};
  }
  std::uint64_t imported() const { return imported_; }

private:
  Context& ctx_;
  const api::ApiClient& client_;
  const std::string& table_id_;
  bool sent_any_ = false;
  std::uint64_t imported_ = 0;
};

// Reads the snapshot again and sends its rows; gives the import total.
Result<std::uint64_t> write_rows(Context& ctx, const api::ApiClient& client, const std::string& table_id,
                                 csv::CsvReader reader, const std::vector<MappedColumn>& columns) {
  csv::CsvRecord record;
  // The first record is the header, already matched, so it is skipped; an unreadable header is
  // reported as row 1.
  if (reader.next(record) == csv::CsvNext::Error) {
    return CliError::csv("Failed to parse CSV row 1", reader.error().to_source());
  }
  BRV_TRY(BatchSize size, BatchSize::for_table(table_id));
  BatchSender sender(ctx, client, table_id);
  std::vector<RowOperation> batch;
  batch.reserve(kMaxBatchOperations);
  // position counts data rows from 0, not counting the header, and is passed to the row builder
  // and the error helpers.
  for (std::uint64_t position = 0;; ++position) {
    const csv::CsvNext next = reader.next(record);
    if (next == csv::CsvNext::End) break;
    if (next == csv::CsvNext::Error) return unreadable_row_error(position, reader);
    BRV_TRY(RowOperation operation, build_row_operation(record, columns, position));
    BRV_TRY(std::size_t bytes, operation_bytes(operation));
    // The batch is sent before the row that would overfill it is added, so that row opens the next
    // batch with a cleared size.
    if (batch.size() == kMaxBatchOperations || size.with(bytes) > kMaxBatchBodyBytes) {
      if (batch.empty()) return row_too_large_error(position);  // the validation pass refuses such a row
      BRV_TRY_STATUS(sender.send(batch));
      batch.clear();
      size.clear();
    }
    batch.push_back(std::move(operation));
    size.add(bytes);
  }
  // The final, partly filled batch is sent here; a file with no data rows sends nothing and
  // reports 0.
  if (!batch.empty()) {
    BRV_TRY_STATUS(sender.send(batch));
  }
  return sender.imported();
}

}  // namespace

Status run_rows_import(Context& ctx, const api::ApiClient& client, const ImportRowsArgs& args) {
  BRV_TRY_STATUS(check_import_input_format(args.input_format.has_value(), args.file));
  BRV_TRY(records::TableSchemaResponse schema, api::ravo_get_table_schema(client, args.table_id));
  BRV_TRY(ImportMapping mapping, build_import_mapping(args.mapping, args.mappings, args.date_formats));
  const std::filesystem::path temp_dir = config::temp_directory(ctx.env());
  BRV_TRY(CsvSnapshot snapshot, snapshot_csv_file(args.file, temp_dir));
  BRV_TRY(std::vector<std::string> headers, read_csv_headers(snapshot.reader()));
  BRV_TRY(std::vector<MappedColumn> columns, map_csv_headers(schema, headers, mapping, args.ignore_unmapped));
  KeyStore keys;
  keys.temp_dir = temp_dir;
  // Validation receives a factory rather than one reader, so it can open readers over the snapshot
  // as it needs them.
  BRV_TRY(std::uint64_t rows, validate_import_rows(args.table_id, [&] { return snapshot.reader(); }, columns,
                                                   snapshot.size(), keys));
  // A dry run ends before any batch is sent, so it reports the validated row count only.
  if (args.dry_run) {
    ctx.success(fmt::format("Validated {} CSV row(s) for import", rows));
    return {};
  }
  BRV_TRY(std::uint64_t imported, write_rows(ctx, client, args.table_id, snapshot.reader(), columns));
  ctx.success(fmt::format("Imported {} row(s) into Ravo", imported));
  return {};
}

}  // namespace brv::commands::ravo::rows_import
