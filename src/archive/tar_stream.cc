/*
 * Reads a plain tar stream through the archive library while a scanner watches the same raw bytes,
 * so pax global headers, which the library consumes without showing, can be handed to callers as
 * entries of type Other. The read callback pulls 64 KiB chunks from the source, feeds each chunk
 * to the scanner and then gives it to the library. next() interleaves the two: a pending global
 * header whose count of earlier entries is not above the entries already shown comes out first,
 * and the library's own entry is held back meanwhile. Failures of the source are kept apart from
 * the library's and take precedence.
 */
#include "archive/tar_stream.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "archive/tar_global_headers.h"
#include "platform/archive_library.h"

namespace brv::archive {
namespace {

const platform::ArchiveLibrary& libarchive() { return platform::archive_library(); }

constexpr std::size_t kBufferSize = 64 * 1024;

// Uses the library's current error text for `a`; a null archive or a null text falls back to the
// given message.
error::SourcePtr library_failure(struct archive* a, const char* fallback) {
  const char* text = a != nullptr ? libarchive().error_string(a) : nullptr;
  return error::ErrorSource::make(text != nullptr ? text : fallback);
}

}  // namespace

// --- reader -----------------------------------------------------------------

struct TarReader::State {
  explicit State(platform::ByteSource& in) : source(in), buffer(kBufferSize) {}
  ~State() {
    if (archive != nullptr) libarchive().read_free(archive);
  }

  platform::ByteSource& source;
  std::vector<char> buffer;
  struct archive* archive = nullptr;
  // Setup is attempted only on the first next_from_library call.
  bool opened = false;
  TarGlobalHeaderScanner globals;        // sees the global headers the library hides
  std::uint64_t entries_shown = 0;       // entries the library has handed out
  std::optional<TarEntry> held;          // the library's entry, shown after a global header before it
  bool at_end = false;                   // the library has reached the end
  bool showing_global = false;           // the current entry is a global header (no data to read)
  error::SourcePtr source_failure;  // the stream's own failure, clearer than the library's
  error::SourcePtr failure;
};

namespace {

// The scanner sees each chunk before the library does, so by the time read_next_header returns,
// every global header before that entry is already pending. On a source failure the failure is
// kept for failure() and the library gets EIO with the same text; a read of 0 bytes tells the
// library the stream has ended.
la_ssize_t read_callback(struct archive* a, void* client, const void** buffer) {
  auto* state = static_cast<TarReader::State*>(client);
  const IoResult<std::size_t> got = state->source.read(std::span<char>(state->buffer.data(), state->buffer.size()));
  if (!got) {
    state->source_failure = got.error();
    libarchive().set_error(a, EIO, "%s", got.error()->text().c_str());
    return -1;
  }
  state->globals.feed(std::string_view(state->buffer.data(), *got));
  *buffer = state->buffer.data();
  return static_cast<la_ssize_t>(*got);
}

}  // namespace

std::unique_ptr<TarReader> TarReader::open(platform::ByteSource& source) {
  return std::unique_ptr<TarReader>(new TarReader(std::make_unique<State>(source)));
}

TarReader::TarReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
TarReader::~TarReader() = default;

// The source's own failure wins because the library only saw its text through set_error; a generic
// message covers the case where nothing was recorded.
error::SourcePtr TarReader::failure() const {
  if (state_->source_failure) return state_->source_failure;
  return state_->failure ? state_->failure : error::ErrorSource::make("tar read failed");
}

namespace {

// A global header shown as an entry of its own, of a type no caller extracts.
TarEntry global_header_entry(TarGlobalHeader header) {
  TarEntry entry;
  entry.path = std::move(header.path);
  entry.type = TarEntryType::Other;
  entry.size = header.size;
  entry.mode = header.mode;
  entry.mtime = header.mtime;
  return entry;
}

}  // namespace

// Example: a global header after two entries has entries_before 2; once two entries have been
// shown, 2 <= 2 sends it out before the third entry.
TarReader::Step TarReader::next(TarEntry& entry) {
  State& s = *state_;
  s.showing_global = false;
  // A global header that came before the library's next entry is shown first.
  auto& globals = s.globals.pending();
  // After the library's end every remaining global header is shown, whatever its count.
  if (!globals.empty() && (s.at_end || globals.front().entries_before <= s.entries_shown)) {
    entry = global_header_entry(std::move(globals.front()));
    globals.pop_front();
    s.showing_global = true;
    return Step::Entry;
  }
  // A parked library entry is counted only now, when the caller actually receives it.
  if (s.held) {
    entry = std::move(*s.held);
    s.held.reset();
    ++s.entries_shown;
    return Step::Entry;
  }
  if (s.at_end) return Step::End;
  const Step step = next_from_library(entry);
  // At the library's end, at_end is set and one recursion shows any global headers that followed
  // the last entry before End is returned.
  if (step == Step::End) {
    s.at_end = true;
    return next(entry);  // global headers after the last entry
  }
  // The library has just read this entry's header, so a global header before it may only now be
  // pending; the entry is parked in `held` and the recursion shows the global header first.
  if (step == Step::Entry && !globals.empty() && globals.front().entries_before <= s.entries_shown) {
    s.held = std::move(entry);
    return next(entry);
  }
  if (step == Step::Entry) ++s.entries_shown;
  return step;
}

TarReader::Step TarReader::next_from_library(TarEntry& entry) {
  State& s = *state_;
  if (!s.opened) {
    s.opened = true;
    s.archive = libarchive().read_new();
    if (s.archive == nullptr) {
      s.failure = error::ErrorSource::from_errno(ENOMEM);
      return Step::Failed;
    }
    // Tar only, no decompression filter: the caller hands over plain tar
    // bytes. A stream with no bytes at all reads as an empty archive.
    if (libarchive().read_support_format_tar(s.archive) != ARCHIVE_OK ||
        libarchive().read_support_format_empty(s.archive) != ARCHIVE_OK ||
        libarchive().read_open(s.archive, &s, nullptr, read_callback, nullptr) != ARCHIVE_OK) {
      s.failure = library_failure(s.archive, "cannot read the tar stream");
      return Step::Failed;
    }
  }
  if (s.archive == nullptr) return Step::Failed;

  struct archive_entry* e = nullptr;
  const int rc = libarchive().read_next_header(s.archive, &e);
  // ARCHIVE_WARN is accepted as a readable header; any other non-OK code is a failure.
  if (rc == ARCHIVE_EOF) return Step::End;
  if ((rc != ARCHIVE_OK && rc != ARCHIVE_WARN) || e == nullptr) {
    s.failure = library_failure(s.archive, "bad tar header");
    return Step::Failed;
  }

  const char* path = libarchive().entry_pathname(e);
  if (path == nullptr) {
    s.failure = library_failure(s.archive, "the entry has no readable path");
    return Step::BadPath;
  }
  entry = TarEntry{};
  entry.path = path;
  const la_int64_t size = libarchive().entry_size(e);
  // A zero or negative size from the library becomes 0.
  entry.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  // Keeps the permission bits plus setuid, setgid and sticky; file type bits are dropped.
  entry.mode = static_cast<std::uint32_t>(libarchive().entry_perm(e)) & 07777;
  entry.mtime = libarchive().entry_mtime(e);
  // Checked before the file type, so any entry naming a hard-link target is a HardLink whatever
  // type it also reports.
  if (const char* target = libarchive().entry_hardlink(e)) {
    entry.type = TarEntryType::HardLink;
    entry.link_target = target;
    return Step::Entry;
  }
  switch (libarchive().entry_filetype(e)) {
    case AE_IFREG:
      // A regular file with sparse regions is reported as Other.
      entry.type = libarchive().entry_sparse_count(e) > 0 ? TarEntryType::Other : TarEntryType::File;
      break;
    case AE_IFDIR:
      entry.type = TarEntryType::Directory;
      break;
    case AE_IFLNK:
      entry.type = TarEntryType::SymbolicLink;
      if (const char* target = libarchive().entry_symlink(e)) entry.link_target = target;
      break;
    default:
      entry.type = TarEntryType::Other;
      break;
  }
  return Step::Entry;
}

IoStatus TarReader::read_data(const std::function<IoStatus(std::string_view)>& sink) {
  State& s = *state_;
  // While a global header is shown, or a library entry is parked behind one, the library's current
  // entry is not the one the caller sees, so no data is read.
  if (s.showing_global || s.held) return {};  // a global header's records are the library's
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    // Reads until the library returns 0 at the end of the entry's data; each piece goes to the
    // sink at once and a sink failure stops the loop.
    const la_ssize_t n = libarchive().read_data(s.archive, buffer.data(), buffer.size());
    if (n == 0) return {};
    if (n < 0) {
      s.failure = library_failure(s.archive, "cannot read entry data");
      return failure();
    }
    BRV_TRY_STATUS(sink(std::string_view(buffer.data(), static_cast<std::size_t>(n))));
  }
}

}  // namespace brv::archive
