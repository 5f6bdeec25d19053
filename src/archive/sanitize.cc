/*
 * Runs the checking pass that turns a downloaded gzip tar into a sanitized plain tar plus a list
 * of links. unpack_template_archive and unpack_source_archive each build a Checker for a single
 * run. Checker::run streams the download through GzipSource and a TarReader and passes each entry
 * to check_entry, which maps, checks and counts it. Files and directories then go to copy_entry,
 * which writes them through the TarWriter into a new temporary file, and links go to record_link,
 * which keeps them in links_ only. After the last entry, run drains the gzip stream so its trailer
 * is checked, finishes the tar and turns the counters into the remaining ExtractionBudget.
 */
#include "archive/sanitize.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "archive/gzip_source.h"
#include "archive/tar_stream.h"
#include "archive/tar_writer.h"
#include "output/server_text.h"
#include "platform/byte_stream.h"
#include "platform/unique_fd.h"
#include "text/utf8.h"

namespace brv::archive {
namespace {

// The decompressed stream ends after this many bytes.
constexpr std::uint64_t kDecompressedCap = kDecompressedLimitBytes + 1;

CliError user_error(std::string message) { return CliError::make(CliError::Kind::User, std::move(message)); }

// One run of the checking pass.
class Checker {
public:
  // `subdirectory` selects the mapping. When it is not null it points at the caller's optional,
  // which must outlive the Checker and may itself be empty.
  Checker(ArchiveKind kind, const std::optional<std::string>* subdirectory, std::uint64_t max_bytes,
          std::uint64_t max_entries, UnsafeLinks unsafe_links = UnsafeLinks::Refuse)
      : kind_(kind), label_(kind_label(kind)), subdirectory_(subdirectory), max_bytes_(max_bytes),
        max_entries_(max_entries), unsafe_links_(unsafe_links) {}

  Result<SanitizedArchive> run(const ArchiveFile& archive);

private:
  // Template mapping is used whenever the pointer is set, even when the optional holds no
  // subdirectory.
  std::optional<MappedPath> map(std::string_view stored) const {
    if (subdirectory_ == nullptr) return map_source_entry(stored);
    return strip_template_prefix(stored, *subdirectory_);
  }
  CliError io(std::string message, error::SourcePtr source) const {
    return CliError::io(std::move(message), std::move(source));
  }
  CliError unsafe_link(const MappedPath& link, std::string_view target) const {
    return user_error(fmt::format("Unsafe link target in {} archive: {} -> {}", label_, shown_path(link.text),
                                  shown_path(target)));
  }

  Status check_entry(TarReader& reader, const TarEntry& entry);
  Status copy_entry(TarReader& reader, const TarEntry& entry, const MappedPath& mapped, const RelPath& path);
  Status record_link(const TarEntry& entry, const MappedPath& mapped, const RelPath& path);

  ArchiveKind kind_;
  std::string_view label_;
  const std::optional<std::string>* subdirectory_;  // null for Source mapping
  std::uint64_t max_bytes_;
  std::uint64_t max_entries_;
  UnsafeLinks unsafe_links_;

  // writer_ writes into sink_, which writes to the sanitized file's descriptor, so writer_ has to
  // go before either of them.
  std::unique_ptr<platform::FdSink> sink_;  // into the sanitized file
  std::unique_ptr<TarWriter> writer_;
  // Totals over the counted entries. The per-entry checks keep bytes_ <= max_bytes_ and entries_
  // <= max_entries_, so the subtractions that form the remaining budget cannot wrap.
  std::uint64_t bytes_ = 0;
  std::uint64_t entries_ = 0;
  // std::set keeps the top-level names distinct and in ascending byte order.
  std::set<std::string> top_level_;
  std::vector<ArchiveLink> links_;
};

Result<SanitizedArchive> Checker::run(const ArchiveFile& archive) {
  // Rewinding puts the download back at its start, so the gzip stream is read from its first byte.
  if (IoStatus rewound = archive.rewind(); !rewound) {
    return io(fmt::format("Failed to open temporary {} archive", label_), rewound.error());
  }
  GzipSource gzip(archive.fd(), kDecompressedCap);

  auto created = ArchiveFile::create(archive.directory());
  if (!created) {
    return io(fmt::format("Failed to create sanitized {} archive", label_), created.error().source_ptr());
  }
  ArchiveFile sanitized = std::move(*created);
  // The writer goes before the file it writes into, on every way out.
  struct WriterReset {
    std::unique_ptr<TarWriter>& writer;
    ~WriterReset() { writer.reset(); }
  } writer_reset{writer_};
  sink_ = std::make_unique<platform::FdSink>(sanitized.fd());
  auto opened = TarWriter::open(*sink_);
  if (!opened) {
    return io(fmt::format("Failed to create sanitized {} archive", label_), opened.error().source_ptr());
  }
  writer_ = std::move(*opened);

  std::unique_ptr<TarReader> reader = TarReader::open(gzip);
  // A reader that cannot be set up has no failure to carry, so this error has a null source.
  if (!reader) return io(fmt::format("Failed to read {} archive", label_), nullptr);

  for (;;) {
    TarEntry entry;
    const TarReader::Step step = reader->next(entry);
    if (step == TarReader::Step::End) break;
    if (step == TarReader::Step::Failed) {
      // The stream is capped one byte past the 1 GiB limit. A read failure after that byte was
      // delivered means the cap cut the archive off, so it is reported as the extraction limit
      // rather than as corruption.
      if (gzip.reached_cap()) return extraction_limit_error(kDecompressedLimitBytes, kind_);
      return io(fmt::format("Failed to read {} archive entry", label_), reader->failure());
    }
    if (step == TarReader::Step::BadPath) return io("Failed to read archive entry path", reader->failure());
    BRV_TRY_STATUS(check_entry(*reader, entry));
  }

  // The rest of the stream, read so that the gzip trailer is checked.
  std::vector<char> scratch(64 * 1024);
  for (;;) {
    const IoResult<std::size_t> got = gzip.read(scratch);
    if (!got) return io(fmt::format("Failed to validate {} gzip trailer", label_), got.error());
    if (*got == 0) break;
  }
  // reached_cap means the bytes delivered equal the cap, one more than the limit. A stream of
  // exactly 1024 MiB stops short of it and passes.
  if (gzip.reached_cap()) return extraction_limit_error(kDecompressedLimitBytes, kind_);

  // finish writes the end-of-archive blocks, and writer_ is reset before the file moves into the
  // result.
  if (IoStatus finished = writer_->finish(); !finished) {
    return io(fmt::format("Failed to prepare {} archive", label_), finished.error());
  }
  writer_.reset();

  // Each remaining amount is the caller's limit minus what the entries used. For example,
  // max_entries 100 000 with 40 entries counted leaves 99 960 entries for link copies.
  SanitizedArchive result{std::vector<std::string>(top_level_.begin(), top_level_.end()),
                          std::move(links_),
                          ExtractionBudget{max_bytes_ - bytes_, max_entries_ - entries_, kind_},
                          std::move(sanitized),
                          entries_,
                          kind_,
                          unsafe_links_};
  return result;
}

Status Checker::check_entry(TarReader& reader, const TarEntry& entry) {
  std::optional<MappedPath> mapped = map(entry.path);
  if (!mapped || mapped->parts.empty()) return {};

  // When safe_relative gives no path, the whole run fails; the entry is not skipped.
  std::optional<RelPath> path = safe_relative(mapped->parts);
  if (!path) return user_error(fmt::format("Unsafe path in {} archive: {}", label_, shown_path(mapped->text)));

  // The header size is added with saturation for every counted entry, links and directories
  // included. For example, bytes_ at UINT64_MAX - 10 plus a size of 20 becomes UINT64_MAX, which
  // exceeds any max_bytes_.
  bytes_ = entry.size > UINT64_MAX - bytes_ ? UINT64_MAX : bytes_ + entry.size;
  if (bytes_ > max_bytes_) return extraction_limit_error(max_bytes_, kind_);
  // Counting happens before the type is known, so an unsupported entry is counted too before it
  // fails below.
  ++entries_;
  if (entries_ > max_entries_) {
    return error::user_error_with_hint(fmt::format("{} contains more than {} entries.", label_, max_entries_),
                                std::string(kind_size_hint(kind_)));
  }

  const PathPart& first = mapped->parts.front();
  // Only the first mapped component is checked for UTF-8 and recorded, and a leading
  // current-directory component is recorded as ".".
  const std::string top = first.kind == PartKind::Current ? std::string(".") : first.name;
  if (!text::is_valid_utf8(top)) {
    return user_error(fmt::format("{} path is not valid UTF-8: {}", label_, shown_path(mapped->text)));
  }
  top_level_.insert(top);

  switch (entry.type) {
    case TarEntryType::File:
    case TarEntryType::Directory:
      return copy_entry(reader, entry, *mapped, *path);
    case TarEntryType::HardLink:
    case TarEntryType::SymbolicLink:
      return record_link(entry, *mapped, *path);
    case TarEntryType::Other:
      break;
  }
  return user_error(fmt::format("Unsupported entry type in {} archive: {}", label_, shown_path(mapped->text)));
}

Status Checker::copy_entry(TarReader& reader, const TarEntry& entry, const MappedPath& mapped, const RelPath& path) {
  // An entry that maps onto the root itself ("." in a source archive) is
  // counted but has nothing to write.
  if (path.empty()) return {};
  const auto failed = [&](error::SourcePtr source) {
    return io(fmt::format("Failed to prepare {} entry {}", label_, shown_path(mapped.text)), std::move(source));
  };
  const std::string name = rel_text(path);
  const TarEntryFacts facts{entry.mode, entry.mtime};
  if (entry.type == TarEntryType::Directory) {
    if (IoStatus added = writer_->add_directory(name, facts); !added) return failed(added.error());
    return {};
  }
  // begin_file gets the header size up front, so the data that follows must match it exactly.
  if (IoStatus begun = writer_->begin_file(name, facts, entry.size); !begun) return failed(begun.error());
  std::uint64_t copied = 0;
  // Every chunk the reader hands over is counted before it is written, so `copied` reflects what
  // the archive actually supplied.
  IoStatus read = reader.read_data([&](std::string_view data) -> IoStatus {
    copied += data.size();
    return writer_->write_data(data);
  });
  if (!read) return failed(read.error());
  // A 1000-byte header with only 600 bytes of data fails here instead of leaving a short entry in
  // the sanitized tar.
  if (copied != entry.size) return failed(error::ErrorSource::make("entry data ended early"));
  if (IoStatus ended = writer_->end_file(); !ended) return failed(ended.error());
  return {};
}

Status Checker::record_link(const TarEntry& entry, const MappedPath& mapped, const RelPath& path) {
  const bool skip_unsafe = unsafe_links_ == UnsafeLinks::Skip;
  // In skip mode every refusal in this method returns success with nothing recorded, though
  // check_entry has already counted the entry.
  if (!entry.link_target) {
    if (skip_unsafe) return {};
    return user_error(fmt::format("{} archive link '{}' has no target.", label_, shown_path(mapped.text)));
  }
  const std::string& target = *entry.link_target;
  // A link cannot take the place of the root.
  if (target.empty() || path.empty()) return skip_unsafe ? Status() : unsafe_link(mapped, target);

  std::optional<RelPath> resolved;
  // A hard link target is another archive path, so it goes through the same mapping as entry
  // paths. A symbolic link target is resolved relative to the link's own mapped path.
  if (entry.type == TarEntryType::HardLink) {
    std::optional<MappedPath> mapped_target = map(target);
    // A target that the mapping drops, or maps to nothing, leaves `resolved` empty, and the link
    // is refused below.
    if (mapped_target && !mapped_target->parts.empty()) resolved = safe_relative(mapped_target->parts);
  } else {
    resolved = resolve_symlink_target(path, target);
  }
  if (!resolved) return skip_unsafe ? Status() : unsafe_link(mapped, target);
  // Links are only recorded here: nothing is written to the sanitized tar for them, and
  // apply_archive_links later copies their targets.
  links_.push_back(ArchiveLink{path, std::move(*resolved)});
  return {};
}

}  // namespace

// The limit is shown in whole MiB, rounded down, so 1024 MiB in bytes shows as 1024.
CliError extraction_limit_error(std::uint64_t limit_bytes, ArchiveKind kind) {
  return error::user_error_with_hint(
      fmt::format("{} contents exceed the {} MiB extraction limit.", kind_label(kind), limit_bytes / kMiB),
      std::string(kind_size_hint(kind)));
}

std::string shown_path(std::string_view path) { return output::sanitize_server_text(path); }

Result<SanitizedArchive> unpack_template_archive(const ArchiveFile& archive,
                                                 const std::optional<std::string>& subdirectory,
                                                 std::uint64_t max_bytes, std::uint64_t max_entries,
                                                 ArchiveKind kind, UnsafeLinks unsafe_links) {
  return Checker(kind, &subdirectory, max_bytes, max_entries, unsafe_links).run(archive);
}

Result<SanitizedArchive> unpack_source_archive(const ArchiveFile& archive, std::uint64_t max_bytes,
                                               std::uint64_t max_entries, ArchiveKind kind) {
  // A null subdirectory pointer selects Source mapping, and with no UnsafeLinks argument this run
  // refuses unsafe links.
  return Checker(kind, nullptr, max_bytes, max_entries).run(archive);
}

}  // namespace brv::archive
