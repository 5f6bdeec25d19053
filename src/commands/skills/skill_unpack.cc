/*
 * Unpacks a skill's attachments zip into a staging directory, one entry at a time in the archive's
 * order. skill_entry_parts first splits each stored name into path names below the root. The loop
 * in unpack_skill_archive then either skips the entry with a warning, makes a directory below the
 * handle from archive::open_root, or creates a regular file with openat inside its parent's
 * directory handle. A byte budget starts at kSkillArchiveMaxBytes and drops by each file's
 * declared size, so the limit covers all files together. A failure to create or write, or going
 * over a limit, ends the unpack, and files already written are not removed.
 */
#include "commands/skills/skill_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "archive/dir_walk.h"
#include "archive/sanitize.h"
#include "archive/zip_reader.h"
#include "commands/context.h"
#include "commands/skills/skill_install.h"
#include "error/cli_error.h"
#include "platform/byte_stream.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

// The zip reader's own open failure becomes a user error. An absent source leaves the text after
// the colon empty.
CliError skill_unpack_process_error(const fs::path& archive, const error::SourcePtr& source) {
  return CliError::make(CliError::Kind::User,
                        fmt::format("Failed to process {}: {}", archive.string(), source ? source->text() : ""));
}

// The names of a stored entry path below the staging directory, a backslash
// counting as a separator; none when the path is absolute, holds a NUL or a
// ".." anywhere.
std::optional<archive::RelPath> skill_entry_parts(const std::string& stored) {
  // A name with an embedded NUL would be cut short at the C calls below, so it is refused
  // outright.
  if (stored.find('\0') != std::string::npos) return std::nullopt;
  std::string path = stored;
  // Backslashes become slashes first, so 'a\..\b' fails the '..' test just as 'a/../b' does.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // This test runs after the conversion, so a leading backslash also marks the name as absolute.
  if (!path.empty() && path.front() == '/') return std::nullopt;
  archive::RelPath parts;
  std::size_t at = 0;
  // Trace of 'x/./y//z/': the names are x, '.', y, '', z and ''. Empty names and '.' are dropped,
  // which gives {x, y, z}. The <= lets the text after the last slash be read, and an empty path
  // gives no names.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    if (name == "..") return std::nullopt;
    if (!name.empty() && name != ".") parts.push_back(name);
    at = end + 1;
  }
  return parts;
}

// Appends only the first `count` names, so one call yields either the full target or its parent
// directory.
fs::path joined(const fs::path& root, const archive::RelPath& parts, std::size_t count) {
  fs::path out = root;
  for (std::size_t i = 0; i < count; ++i) out /= parts[i];
  return out;
}

}  // namespace

Status unpack_skill_archive(Context& ctx, int fd, const fs::path& archive_name, const fs::path& staging,
                            const fs::path& installed_as) {
  // Messages use installed_as when it is given, but every file is still written below staging.
  const fs::path& shown_root = installed_as.empty() ? staging : installed_as;
  auto reader = archive::ZipReader::open(fd);
  if (!reader) return skill_unpack_process_error(archive_name, reader.error());
  // The entry count is checked before the staging root is opened, so a refused archive creates
  // nothing.
  if (reader->entries().size() > kSkillArchiveMaxEntries) {
    return error::user_error_with_hint(
        fmt::format("{} contains more than {} entries.", archive_name.string(), kSkillArchiveMaxEntries),
        "Attach fewer files to the skill.");
  }
  auto root = archive::open_root(staging.string());
  if (!root) return skill_file_error(fmt::format("Failed to create {}", shown_root.string()), root.error());

  // budget is the number of bytes still allowed across all files, not a per-entry limit.
  std::uint64_t budget = kSkillArchiveMaxBytes;
  // Built once up front, because both the declared-size test and the reader's Limit failure return
  // it.
  const CliError over_limit = error::user_error_with_hint(
      fmt::format("{} contents exceed the {} MiB extraction limit.", archive_name.string(),
                  kSkillArchiveMaxBytes / (1024 * 1024)),
      "Attach smaller files to the skill.");
  for (const archive::ZipEntryInfo& entry : reader->entries()) {
    const std::string shown = archive::shown_path(entry.name);
    auto parts = skill_entry_parts(entry.name);
    if (!parts) {
      ctx.warning(fmt::format("Skipping archive entry `{}`: its path is unsafe.", shown));
      continue;
    }
    // Only a top-level name is compared, so a SKILL.md inside a subdirectory is unpacked.
    if (parts->size() == 1 && is_skill_md_name(parts->front())) {
      ctx.warning(fmt::format("Skipping archive entry `{}`: it would overwrite SKILL.md.", shown));
      continue;
    }
    const fs::path target = joined(staging, *parts, parts->size());
    // Whether an entry is a directory is judged by the stored name's trailing slash or backslash,
    // not by its mode bits.
    const bool is_directory = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
    if (is_directory) {
      auto made = archive::open_dir_below(root->get(), *parts, parts->size(), true);
      if (!made) {
        return skill_file_error(fmt::format("Failed to create {}", joined(shown_root, *parts, parts->size()).string()),
                                made.error());
      }
      continue;
    }
    // A file entry that reduces to no names, such as '.', has no target and is dropped without a
    // warning.
    if (parts->empty()) continue;
    if (archive::zip_entry_is_special(entry)) {
      ctx.warning(fmt::format("Skipping archive entry `{}`: it is not a regular file.", shown));
      continue;
    }
    // lstat does not follow links, so a symlink already at the target also counts as taken and is
    // left untouched.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      ctx.warning(fmt::format("Skipping archive entry `{}`: `{}` was already written by another attachment.", shown,
                              archive::shown_path(joined(shown_root, *parts, parts->size()).string())));
      continue;
    }
    // Both size tests use the entry's declared sizes and run before its parent directories or its
    // file exist.
    if (entry.size > budget || entry.size / kSkillArchiveMaxRatio > entry.compressed + 1024 * 1024) {
      return over_limit;
    }
    // Only the parent names are opened here, creating any that are missing. The file is then made
    // with openat relative to that handle.
    auto dir = archive::open_dir_below(root->get(), *parts, parts->size() - 1, true);
    if (!dir) {
      return skill_file_error(
          fmt::format("Failed to create {}", joined(shown_root, *parts, parts->size() - 1).string()), dir.error());
    }
    // O_EXCL and O_NOFOLLOW make creation fail, rather than reuse a name that appeared after the
    // lstat check or write through a link.
    platform::UniqueFd file(
        ::openat(dir->get(), parts->back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    const std::string write_message =
        fmt::format("Failed to write {}", joined(shown_root, *parts, parts->size()).string());
    if (!file.valid()) return skill_file_error(write_message, error::ErrorSource::from_errno(errno));
    platform::FdSink sink(file.get());
    // The reader is handed the remaining budget. Its Limit failure maps to the same over-limit
    // error as the declared-size test.
    auto extracted = reader->extract(entry, sink, budget);
    if (!extracted) {
      if (extracted.error().kind == archive::ZipReadFailure::Kind::Limit) return over_limit;
      return skill_file_error(write_message, extracted.error().source);
    }
    // This subtraction cannot wrap, because the size was already checked against budget. For
    // example, a 100 MiB file taken from a 512 MiB budget leaves 412 MiB.
    budget -= entry.size;
  }
  return {};
}

}  // namespace brv::commands::skills
