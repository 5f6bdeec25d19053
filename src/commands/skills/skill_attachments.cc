/*
 * Builds the page properties for uploading a skill: the Description value and, when the database
 * has a files property, a Files value pointing at one uploaded archive. walk_skill_files and
 * list_skill_attachments collect the files under the skill directory in a fixed sorted order.
 * pack_skill_attachments writes those files as a zip to a file descriptor, and
 * upload_skill_archive sends that descriptor's bytes through a multipart file upload.
 * build_skill_properties runs these steps in that order over an anonymous temporary file.
 */
#include "commands/skills/skill_attachments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "archive/zip_writer.h"
#include "commands/context.h"
#include "commands/skills/skill_install.h"
#include "config/env.h"
#include "error/cli_error.h"
#include "platform/anonymous_file.h"
#include "platform/byte_stream.h"
#include "public_api/multipart_upload.h"
#include "public_api/upload_content_type.h"
#include "text/utf8.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

error::SourcePtr skills_errno_source(int code) { return error::ErrorSource::from_errno(code); }

// Opens an attachment for reading: a regular file, never a FIFO that would
// hold the open.
Expected<platform::UniqueFd, error::SourcePtr> open_attachment(const fs::path& path) {
  // O_NONBLOCK keeps open from blocking on a FIFO with no writer. The type is then checked with
  // fstat on the descriptor itself, so the file checked is the one opened.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return skills_errno_source(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return skills_errno_source(errno);
  if (!S_ISREG(st.st_mode)) return error::ErrorSource::make("not a regular file");
  const int flags = ::fcntl(fd.get(), F_GETFL);
  // Blocking mode is restored for reading; if F_GETFL fails, the flag is left as it is.
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Format-stage archive failures become user errors rather than I/O errors, with the source's text
// appended when there is one.
CliError skill_archive_process_error(const fs::path& archive, const error::SourcePtr& source) {
  return CliError::make(CliError::Kind::User,
                        fmt::format("Failed to process {}: {}", archive.string(), source ? source->text() : ""));
}

nlohmann::json description_value(std::string_view description) {
  // The whole description goes in one text run, in the rich_text property shape.
  return {{"rich_text", nlohmann::json::array({{{"type", "text"}, {"text", {{"content", std::string(description)}}}}})}};
}

}  // namespace

// Recursion passes the relative path so far as prefix and top_level as false, so the SKILL.md and
// archive-name exclusions apply only to the top directory.
Status walk_skill_files(Context& ctx, const fs::path& directory, const std::string& prefix, bool top_level,
                        std::vector<SkillAttachment>& list) {
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return CliError::io(fmt::format("Failed to read {}", directory.string()), skills_errno_source(ec.value()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error while advancing stops the loop, and the check after the loop reports it as a read
    // failure of this directory.
    if (ec) break;
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!text::is_valid_utf8(name) || name.empty() || name.front() == '.') continue;
    if (top_level && (name == kSkillArchiveName || is_skill_md_name(name))) continue;
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    std::error_code type_ec;
    // The symlink test comes before is_directory, which follows links, so a link to a directory is
    // skipped rather than walked.
    if (entry.is_symlink(type_ec)) {
      ctx.warning(fmt::format("Skipping `{}`: symlinks are not uploaded.", relative));
      continue;
    }
    if (entry.is_directory(type_ec)) {
      BRV_TRY_STATUS(walk_skill_files(ctx, entry.path(), relative, false, list));
      continue;
    }
    // Anything that is neither a link nor a directory is listed, special files included;
    // open_attachment rejects non-regular files later, when packing.
    list.push_back(SkillAttachment{entry.path(), relative});
  }
  if (ec) return CliError::io(fmt::format("Failed to read {}", directory.string()), skills_errno_source(ec.value()));
  return {};
}

Result<std::vector<SkillAttachment>> list_skill_attachments(Context& ctx, const fs::path& directory) {
  std::vector<SkillAttachment> list;
  BRV_TRY_STATUS(walk_skill_files(ctx, directory, "", true, list));
  // Sorting on the relative string gives a byte-wise order that does not depend on directory
  // iteration. For example, "a-c" sorts before "a/b" because '-' precedes '/'.
  std::stable_sort(list.begin(), list.end(),
                   [](const SkillAttachment& a, const SkillAttachment& b) { return a.relative < b.relative; });
  return list;
}

Status pack_skill_attachments(const std::vector<SkillAttachment>& attachments, int fd, const fs::path& archive_name) {
  archive::ZipWriter writer(fd, 6);
  for (const SkillAttachment& attachment : attachments) {
    // Each file is opened and streamed into the writer in list order. Failures are mapped by
    // stage: read errors name the source file, write errors name the archive, and format errors
    // become user errors.
    auto opened = open_attachment(attachment.path);
    if (!opened) return CliError::io(fmt::format("Failed to read {}", attachment.path.string()), opened.error());
    platform::FdSource source(std::move(*opened));
    auto added = writer.add_file(attachment.relative, source);
    if (!added) {
      switch (added.error().stage) {
        case archive::ZipWriteFailure::Stage::Read:
          return CliError::io(fmt::format("Failed to read {}", attachment.path.string()), added.error().source);
        case archive::ZipWriteFailure::Stage::Write:
          return CliError::io(fmt::format("Failed to write {}", archive_name.string()), added.error().source);
        case archive::ZipWriteFailure::Stage::Format:
          return skill_archive_process_error(archive_name, added.error().source);
      }
    }
  }
  // finish completes the archive after the last entry, and anything but a write failure here is
  // reported as a processing error.
  auto finished = writer.finish();
  if (!finished) {
    if (finished.error().stage == archive::ZipWriteFailure::Stage::Write) {
      return CliError::io(fmt::format("Failed to write {}", archive_name.string()), finished.error().source);
    }
    return skill_archive_process_error(archive_name, finished.error().source);
  }
  return {};
}

Result<std::string> upload_skill_archive(const PublicApiClient& api, int fd,
                                         const fs::path& archive_name) {
  const std::string read_message = fmt::format("Failed to read {}", archive_name.string());
  struct stat st {};
  // The archive size comes from fstat on the descriptor that pack_skill_attachments has just
  // written.
  if (::fstat(fd, &st) != 0) return CliError::io(read_message, skills_errno_source(errno));
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  // A file name that is not valid UTF-8 is replaced by "file".
  const std::string file_name = text::is_valid_utf8(archive_name.filename().string())
                                    ? archive_name.filename().string()
                                    : std::string("file");

  // Up to kLeadingBytesKept leading bytes are read with pread at explicit offsets, without using
  // the descriptor's file offset; they feed content-type detection.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, public_api::kLeadingBytesKept)), '\0');
  for (std::size_t done = 0; done < head.size();) {
    const ssize_t n = ::pread(fd, head.data() + done, head.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte read before the head is full means the file ended early, and it is reported as
    // EIO.
    if (n <= 0) return CliError::io(read_message, skills_errno_source(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  const std::string content_type = public_api::resolve_upload_content_type(std::nullopt, file_name, head);
  // The part size is derived from the total size and the part count from both, because the create
  // call needs the count up front.
  BRV_TRY(const std::uint64_t part_size, public_api::multipart_part_size(size));
  const std::uint64_t parts = public_api::multipart_part_count(size, part_size);

  // Each part is streamed from its byte range of the archive.
  const public_api::PublicApiRequest base = api.request("POST", "");
  const public_api::UploadBytes bytes{fd, size, file_name, content_type};
  BRV_TRY(const std::string upload_id, public_api::create_multipart_upload(api.http, base, bytes, parts));
  BRV_TRY_STATUS(public_api::send_upload_parts(api.http, base, upload_id, bytes, part_size, nullptr));
  const std::string upload_path = "/v1/file_uploads/" + skills_path_segment(upload_id);
  // The upload is completed with a POST to its complete path; only the call's success matters, not
  // its response.
  BRV_TRY(brv::api::OpenResponse completed, api.send("POST", upload_path + "/complete"));
  (void)completed;
  // The returned ID is what the Files property refers to.
  return upload_id;
}

Result<nlohmann::json> build_skill_properties(Context& ctx, const PublicApiClient& api,
                                              std::string_view description, const SkillsDatabaseSchema& schema,
                                              const fs::path& skill_dir) {
  nlohmann::json properties = nlohmann::json::object();
  // Properties are keyed by property ID, not by name.
  properties[schema.description.id] = description_value(description);
  BRV_TRY(std::vector<SkillAttachment> attachments, list_skill_attachments(ctx, skill_dir));
  // Attachments are listed even without a files property, and a listing error still fails here;
  // otherwise the list only tells the warning how many files are skipped.
  if (!schema.files) {
    if (!attachments.empty()) {
      ctx.warning(fmt::format("Skipping {} file(s): the skills database has no files property.", attachments.size()));
    }
    return properties;
  }
  if (attachments.empty()) {
    // With no attachments, the Files value is set to an empty list.
    properties[schema.files->id] = {{"files", nlohmann::json::array()}};
    return properties;
  }
  const fs::path temp_dir = config::temp_directory(ctx.env());
  const fs::path archive_name = temp_dir / kSkillArchiveName;
  // The archive has no name on disk: it goes away with the descriptor.
  platform::AnonymousFile archive = platform::create_anonymous_file(temp_dir);
  if (!archive.ok()) {
    return CliError::io("Failed to create a temporary directory for the attachment archive", archive.error.source());
  }
  BRV_TRY_STATUS(pack_skill_attachments(attachments, archive.fd.get(), archive_name));
  // An upload failure keeps its error and gains a hint naming the archive.
  Result<std::string> uploaded = upload_skill_archive(api, archive.fd.get(), archive_name);
  if (!uploaded) {
    return std::move(uploaded).error().with_hint(
        fmt::format("The failure occurred while uploading `{}`.", kSkillArchiveName));
  }
  // The single file entry carries the upload ID and the archive's name. download_skill_attachments
  // recognises that name on the way down and unpacks the entry instead of saving it.
  properties[schema.files->id] = {
      {"files", nlohmann::json::array({{{"type", "file_upload"},
                                        {"file_upload", {{"id", *uploaded}}},
                                        {"name", std::string(kSkillArchiveName)}}})}};
  return properties;
}

}  // namespace brv::commands::skills
