/*
 * Stores a converted data source document in a local sample file, merging with or replacing what
 * the file already holds. write_sample fixes the order: an optional confinement check,
 * read_sample_target to load the existing document, plan_sample to choose a SamplePlan without
 * touching the disk, write_document for every plan but Unchanged, and report to describe the
 * outcome. plan_sample hands --row-only to plan_row_only, and both can end in merge_sample_rows,
 * which appends rows by string "id". Every function works on the values passed in; nothing is kept
 * between calls.
 */
#include "commands/workers/custom_block/sample/write.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <unordered_set>

#include <fmt/core.h>

#include "json/read_value.h"
#include "json/value_equality.h"
#include "json/value_writer.h"
#include "platform/atomic_write.h"
#include "platform/file_read.h"
#include "text/utf8.h"

namespace brv::commands::workers::custom_block::sample {

namespace fs = std::filesystem;

namespace {

// The largest sample file read back.
constexpr std::size_t kMaxSampleFileBytes = 64 * 1024 * 1024;

// Shared by both refusals in read_sample_target, which --overwrite turns into treating the file as
// absent.
constexpr const char* kFixOrOverwriteHint = "Fix or delete the file, or pass --overwrite to replace it.";

std::string shown_path(const fs::path& path) { return text::to_utf8_lossy(path.native()); }

// The member `name` of a data source document, or null when absent.
const nlohmann::json* document_member(const nlohmann::json& document, const char* name) {
  const auto found = document.find(name);
  return found == document.end() ? nullptr : &*found;
}

// An empty object passes; a "rows" that is null or an object, or a "schema" that is an array,
// fails.
bool is_data_source_document(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const nlohmann::json* rows = document_member(value, "rows");
  const nlohmann::json* schema = document_member(value, "schema");
  return (rows == nullptr || rows->is_array()) && (schema == nullptr || schema->is_object());
}

// The "rows" of a data source document; an empty array when it has none.
nlohmann::json rows_of(const nlohmann::json& document) {
  const nlohmann::json* rows = document_member(document, "rows");
  return rows == nullptr ? nlohmann::json::array() : *rows;
}

// The string "id" of a row, when it has one.
const std::string* row_id(const nlohmann::json& row) {
  if (!row.is_object()) return nullptr;
  const auto id = row.find("id");
  if (id == row.end() || !id->is_string()) return nullptr;
  return &id->get_ref<const std::string&>();
}

bool schemas_equal(const nlohmann::json* a, const nlohmann::json* b) {
  // Two absent schemas are equal, one absent and one present are not; only two present ones are
  // compared structurally.
  if (a == nullptr || b == nullptr) return a == b;
  return json::structurally_equal(*a, *b);
}

// A row fits a schema when it is an object whose members, "id" aside, are
// all members of the schema.
bool row_fits_schema(const nlohmann::json& row, const nlohmann::json& schema) {
  if (!row.is_object()) return false;
  for (auto it = row.begin(); it != row.end(); ++it) {
    // For schema {"Name": ...}, the row {"id": "r1", "Name": "x"} fits and {"Name": "x", "Tag":
    // "y"} does not; member values are not checked against the schema.
    if (it.key() != "id" && !schema.contains(it.key())) return false;
  }
  return true;
}

SamplePlan whole_sample(SamplePlan::Kind kind, const nlohmann::json& sample) { return SamplePlan{kind, sample, 0, 0}; }

Result<SamplePlan> plan_row_only(const nlohmann::json& target, const nlohmann::json& sample,
                                 const nlohmann::json& existing_rows, const nlohmann::json& rows, bool overwrite) {
  const nlohmann::json* schema = document_member(target, "schema");
  // Without a schema there is nothing to check rows against, so a file document with no rows takes
  // the whole sample as a plain Write, schema included.
  if (schema == nullptr) {
    if (!existing_rows.empty()) {
      return error::user_error_with_hint(
          "The target file has rows but no schema; appending rows would keep it unbindable.",
          "Sample without --row-only to write the schema and rows together.");
    }
    return whole_sample(SamplePlan::Kind::Write, sample);
  }
  // Every sampled row is checked before anything is planned, so one misfit refuses the whole
  // sample.
  for (const nlohmann::json& row : rows) {
    if (!row_fits_schema(row, *schema)) {
      return error::user_error_with_hint("The sampled rows do not match the target file's schema.",
                                         "Sample without --row-only to replace the whole file.");
    }
  }
  // Here --overwrite replaces only the rows: the target's schema and other members stay, unlike
  // Overwrite, which writes the sample whole.
  if (!overwrite) return merge_sample_rows(target, existing_rows, rows);
  nlohmann::json document = target;
  document["rows"] = rows;
  return SamplePlan{SamplePlan::Kind::ReplaceRows, std::move(document), 0, 0};
}

Status create_parent_directories(const fs::path& path) {
  const fs::path parent = path.parent_path();
  // A bare file name has an empty parent and needs no directory.
  if (parent.empty()) return {};
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return CliError::io("Failed to create " + shown_path(parent), error::ErrorSource::from_errno(ec.value()));
  return {};
}

CliError sample_write_error(const fs::path& path, const platform::SystemError& failure) {
  // A link refused is explained at once.
  if (failure.code == ELOOP) return CliError::io_with_hint("Failed to write " + shown_path(path), failure.text, failure.source());
  return CliError::io("Failed to write " + shown_path(path), failure.source());
}

Status write_document(const fs::path& path, const nlohmann::json& document,
                      const std::optional<fs::path>& project) {
  // The document is serialized before any directory is created, so parents are made only once the
  // text is ready.
  const std::string text = json::to_pretty_text(document) + "\n";
  BRV_TRY_STATUS(create_parent_directories(path));
  platform::AtomicWriteOptions options;
  options.create_mode = 0666;  // an ordinary project file, as the umask allows
  options.keep_target_mode = true;
  // With a project, the write is confined to that directory, the same bound that
  // check_confined_write applies earlier in write_sample.
  if (project) {
    options.confine_target_link = true;
    options.confine_within = *project;
  } else {
    options.write_streams_in_place = true;  // --out /dev/stdout
  }
  if (auto failure = platform::write_file_atomically(path, text, options)) return sample_write_error(path, *failure);
  return {};
}

void report(const Context& ctx, const SamplePlan& plan, const std::string& shown, std::size_t sampled) {
  switch (plan.kind) {
    case SamplePlan::Kind::Write:
      ctx.success(fmt::format("Wrote {} ({} row(s)).", shown, sampled));
      return;
    case SamplePlan::Kind::Overwrite:
      ctx.success(fmt::format("Overwrote {} ({} row(s)).", shown, sampled));
      return;
    case SamplePlan::Kind::ReplaceRows:
      // The warning comes first because the sampled schema, if it differed, was not written.
      ctx.warning(fmt::format("Replaced the rows in {}; the existing schema was kept.", shown));
      ctx.success(fmt::format("Wrote {} row(s) to {}.", sampled, shown));
      return;
    case SamplePlan::Kind::Append:
      if (plan.skipped != 0) {
        ctx.warning(fmt::format("Skipped {} row(s) already present in {} (same id).", plan.skipped, shown));
      }
      ctx.success(fmt::format("Appended {} row(s) to {}.", plan.appended, shown));
      return;
    case SamplePlan::Kind::Unchanged:
      ctx.success(fmt::format("{} already matches the sample; nothing to write.", shown));
      return;
  }
}

}  // namespace

SamplePlan merge_sample_rows(const nlohmann::json& target, const nlohmann::json& existing_rows,
                             const nlohmann::json& rows) {
  // Only the file's own string IDs are collected; rows without a string "id" neither block nor are
  // blocked.
  std::unordered_set<std::string> known;
  for (const nlohmann::json& row : existing_rows) {
    if (const std::string* id = row_id(row)) known.insert(*id);
  }
  SamplePlan plan;
  nlohmann::json merged = existing_rows;
  for (const nlohmann::json& row : rows) {
    const std::string* id = row_id(row);
    // When the file has no string IDs, every sampled row is appended. Example: file rows with IDs
    // a and b, sampled rows with IDs b and c and one without an ID; b is skipped, c and the
    // ID-less row are appended, so appended is 2 and skipped 1.
    if (!known.empty() && id != nullptr && known.count(*id) != 0) {
      ++plan.skipped;
      continue;
    }
    merged.push_back(row);
    ++plan.appended;
  }
  // No sampled rows at all gives the default plan, Unchanged with a null document, so write_sample
  // writes nothing.
  if (plan.appended + plan.skipped == 0) return SamplePlan{};
  plan.kind = SamplePlan::Kind::Append;
  plan.document = target;
  plan.document["rows"] = std::move(merged);
  return plan;
}

Result<SamplePlan> plan_sample(const std::optional<nlohmann::json>& target, const nlohmann::json& sample,
                               bool row_only, bool overwrite) {
  const nlohmann::json rows = rows_of(sample);
  // No document (missing file, a path that is not a regular file, or one dropped under
  // --overwrite) means a fresh write, unless only rows were asked for.
  if (!target) {
    if (!row_only) return whole_sample(SamplePlan::Kind::Write, sample);
    return error::user_error_with_hint("The target file does not exist, so there is no schema to append rows to.",
                                       "Run again without --row-only to write the schema and rows together.");
  }
  const nlohmann::json existing_rows = rows_of(*target);
  if (row_only) return plan_row_only(*target, sample, existing_rows, rows, overwrite);
  // A file without rows has nothing to lose, so it is overwritten whole even without --overwrite
  // and even when its schema differs.
  if (overwrite || existing_rows.empty()) return whole_sample(SamplePlan::Kind::Overwrite, sample);
  // Only when the file holds rows and the sample is to be added to them must the schemas agree;
  // the rows are then merged by ID.
  if (!schemas_equal(document_member(sample, "schema"), document_member(*target, "schema"))) {
    return error::user_error_with_hint("The sampled schema conflicts with the target file's schema.",
                                       "Pass --overwrite to replace the file; its existing rows will be dropped.");
  }
  return merge_sample_rows(*target, existing_rows, rows);
}

Result<std::optional<nlohmann::json>> read_sample_target(const fs::path& path, bool overwrite) {
  using Found = std::optional<nlohmann::json>;
  struct stat info {};
  // stat follows links; a path that exists but is not a regular file, such as a directory or
  // /dev/stdout, is treated as having no document, so nothing is read from it.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return Found();
  const std::string shown = shown_path(path);
  platform::FileRead file = platform::read_text(path, kMaxSampleFileBytes);
  if (file.status == platform::FileRead::Status::Missing) return Found();
  if (!file.ok()) return CliError::io("Failed to read " + shown, file.error.source());

  json::ReadResult<nlohmann::json> value = json::parse_value(file.content, json::Input::Text);
  if (!value) {
    // With --overwrite, a file that is not JSON is simply replaced, so it counts as absent.
    if (overwrite) return Found();
    return error::user_error_with_hint(shown + " exists but is not valid JSON.", kFixOrOverwriteHint);
  }
  if (!is_data_source_document(*value)) {
    if (overwrite) return Found();
    return error::user_error_with_hint(shown + " exists but is not a JSON data source object.", kFixOrOverwriteHint);
  }
  return Found(std::move(value).value());
}

Status write_sample(const Context& ctx, const fs::path& path, const nlohmann::json& sample, bool row_only,
                    bool overwrite, const std::optional<fs::path>& project) {
  if (project) {
    // The confinement check comes first so that nothing outside the project is read and no
    // directory is created.
    if (auto refused = platform::check_confined_write(path, *project)) return sample_write_error(path, *refused);
  }
  BRV_TRY(const std::optional<nlohmann::json> target, read_sample_target(path, overwrite));
  BRV_TRY(const SamplePlan plan, plan_sample(target, sample, row_only, overwrite));
  if (plan.kind != SamplePlan::Kind::Unchanged) BRV_TRY_STATUS(write_document(path, plan.document, project));
  // Write, Overwrite and ReplaceRows report this count of sampled rows; Append reports its own
  // appended and skipped counts instead.
  report(ctx, plan, shown_path(path), rows_of(sample).size());
  return {};
}

}  // namespace brv::commands::workers::custom_block::sample
