#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "error/result.h"

// The sample file: the converted data source document stored in a local
// JSON file that may already hold an earlier sample. What happens to the
// file is decided before the disk is touched; the file is then written whole
// through a temporary file, so a failed write leaves the old file as it was.
namespace brv::commands::workers::custom_block::sample {

// What the writer does with the file.
struct SamplePlan {
  enum class Kind {
    Write,        // the sample as the whole file
    Overwrite,    // the sample as the whole file, over a data source file
    ReplaceRows,  // the file with its rows replaced by the sampled rows
    Append,       // the file with the sampled rows not already there added
    Unchanged,    // nothing to write
  };
  Kind kind = Kind::Unchanged;
  nlohmann::json document;  // what is written; null for Unchanged
  std::size_t appended = 0;  // Append
  std::size_t skipped = 0;   // Append: rows whose string "id" the file already has
};

// The rows of `existing` followed by each sampled row whose string "id" is
// not among the file's (rows without one are always added; a sampled ID is
// not remembered, so two new rows with one ID both go in), as a copy of
// `target` with those rows: Append, or Unchanged when there are no sampled
// rows.
SamplePlan merge_sample_rows(const nlohmann::json& target, const nlohmann::json& existing_rows,
                             const nlohmann::json& rows);

// The plan for `sample` (an object whose "rows" is an array and "schema" an
// object when present) against the file's document (none: no file, or one
// passed over). Refusals, each a user error with its hint:
//   --row-only without a file: "The target file does not exist, so there is
//     no schema to append rows to."
//   rows in the file and another schema: "The sampled schema conflicts with
//     the target file's schema." (unless --overwrite)
//   --row-only, rows in the file and no schema: "The target file has rows but
//     no schema; appending rows would keep it unbindable."
//   --row-only, a sampled row with a member (besides "id") the schema lacks:
//     "The sampled rows do not match the target file's schema."
Result<SamplePlan> plan_sample(const std::optional<nlohmann::json>& target, const nlohmann::json& sample,
                               bool row_only, bool overwrite);

// The file's document: none when the path is missing or not a regular file;
// with `overwrite`, none too when it is not JSON or not a data source object
// (an object whose "rows" is an array and "schema" an object when present),
// which are refused otherwise ("<path> exists but is not valid JSON." / "...
// is not a JSON data source object."). A file that cannot be read is the
// I/O error "Failed to read <path>".
Result<std::optional<nlohmann::json>> read_sample_target(const std::filesystem::path& path, bool overwrite);

// Reads the file, plans, writes the planned document (pretty, keys sorted,
// one final line feed; missing directories above it created) and reports
// what it did on standard error. With `project`, the file is one the
// program chose inside that directory: before anything is read or created,
// a link on the way that leads out of it, or a link at the file that leads
// out or to nothing, is refused ("Failed to write <path>" with the refusal
// as hint, as for the other project files).
Status write_sample(const Context& ctx, const std::filesystem::path& path, const nlohmann::json& sample,
                    bool row_only, bool overwrite, const std::optional<std::filesystem::path>& project = std::nullopt);

}  // namespace brv::commands::workers::custom_block::sample
