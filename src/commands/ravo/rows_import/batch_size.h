#pragma once

// The size of the applyRows request body of a batch, kept up to date as
// operations are added instead of writing the whole batch again. The
// compact body is the body of an empty batch with the operations' own
// compact texts between its brackets, separated by commas, so its length
// is the sum of those parts: exactly the bytes that ravo_call posts.

#include <cstddef>
#include <string>

#include "commands/ravo/rows_import/row_operation.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// 5 MiB less 16 KiB: the largest body one batch may have.
inline constexpr std::size_t kMaxBatchBodyBytes = 5'226'496;
inline constexpr std::size_t kMaxBatchOperations = 1000;

// The length of one operation's compact text; the JSON error "Failed to
// size Ravo import batch" when it cannot be written.
Result<std::size_t> operation_bytes(const RowOperation& operation);

class BatchSize {
public:
  // The size of an empty batch for `table_id`.
  static Result<BatchSize> for_table(const std::string& table_id);

  // The body size of the batch with one more operation of `bytes` bytes.
  std::size_t with(std::size_t bytes) const { return empty_ + operations_ + bytes + count_; }
  void add(std::size_t bytes) {
    operations_ += bytes;
    ++count_;
  }
  void clear() {
    operations_ = 0;
    count_ = 0;
  }
  // The body size of the batch as it stands.
  std::size_t bytes() const { return empty_ + operations_ + (count_ == 0 ? 0 : count_ - 1); }

private:
  explicit BatchSize(std::size_t empty) : empty_(empty) {}

  std::size_t empty_;           // the body with no operations
  std::size_t operations_ = 0;  // the operations' texts
  std::size_t count_ = 0;       // the operations (a comma between each two)
};

}  // namespace brv::commands::ravo::rows_import
