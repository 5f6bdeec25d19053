/*
 * Writes a GNU-format tar stream through the archive library into a ByteSink, with a write
 * callback that forwards each produced piece to the sink. State holds the library handle, the sink
 * and the sink's first failure, so failure_of can report the sink's own error rather than the
 * library's EIO text. Each entry is built by new_entry with owner and group 0, then written as a
 * header, data and a finish call; add_file and the begin_file, write_data, end_file sequence
 * follow that same order. finish() closes the stream once; the destructor only mutes the callback
 * before the library frees the archive.
 */
#include "archive/tar_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "error/cli_error.h"
#include "platform/archive_library.h"

namespace brv::archive {

namespace {

const platform::ArchiveLibrary& archive_lib() { return platform::archive_library(); }
}  // namespace

struct TarWriter::State {
  explicit State(platform::ByteSink& sink) : out(sink) {}
  ~State() {
    if (archive) archive_lib().write_free(archive);
  }

  platform::ByteSink& out;
  struct archive* archive = nullptr;
  error::SourcePtr sink_failure;  // the first failure of `out`
  bool closed = false;
  bool discard = false;  // set when the writer is dropped unfinished
};

namespace {

using State = TarWriter::State;

// Once discard is set, every byte is reported as written and the sink is never touched. On a sink
// failure only the first failure is kept, the library gets EIO with the sink's text, and -1 makes
// the library call fail.
la_ssize_t write_callback(struct archive* a, void* client, const void* buffer, size_t length) {
  auto* state = static_cast<State*>(client);
  if (state->discard) return static_cast<la_ssize_t>(length);
  if (IoStatus written = state->out.write({static_cast<const char*>(buffer), length}); !written) {
    if (!state->sink_failure) state->sink_failure = written.error();
    archive_lib().set_error(a, EIO, "%s", written.error()->text().c_str());
    return -1;
  }
  return static_cast<la_ssize_t>(length);
}

// The failure of the last library call: what the sink reported, else the
// library's own text.
error::SourcePtr failure_of(State& state) {
  // A recorded sink failure is reported even when the library's call failed for that reason, since
  // its own text would only repeat the EIO message.
  if (state.sink_failure) return state.sink_failure;
  const char* text = archive_lib().error_string(state.archive);
  return error::ErrorSource::make(text ? text : "archive write failed");
}

struct EntryDeleter {
  void operator()(struct archive_entry* entry) const { archive_lib().entry_free(entry); }
};
using Entry = std::unique_ptr<struct archive_entry, EntryDeleter>;

// The name is copied into a std::string because the library takes a terminated C string. A null
// entry is returned on allocation failure; callers skip the setup and write_header turns it into
// ENOMEM.
Entry new_entry(std::string_view name) {
  Entry entry(archive_lib().entry_new());
  if (!entry) return entry;
  archive_lib().entry_set_pathname(entry.get(), std::string(name).c_str());
  archive_lib().entry_set_uid(entry.get(), 0);
  archive_lib().entry_set_gid(entry.get(), 0);
  return entry;
}

IoStatus write_header(State& state, const Entry& entry) {
  if (!entry) return error::ErrorSource::from_errno(ENOMEM);
  if (archive_lib().write_header(state.archive, entry.get()) != ARCHIVE_OK) return failure_of(state);
  return {};
}

IoStatus finish_entry(State& state) {
  if (archive_lib().write_finish_entry(state.archive) != ARCHIVE_OK) return failure_of(state);
  return {};
}

}  // namespace

Result<std::unique_ptr<TarWriter>> TarWriter::open(platform::ByteSink& out) {
  auto state = std::make_unique<State>(out);
  state->archive = archive_lib().write_new();
  if (!state->archive) return CliError::io("Failed to start tar archive", error::ErrorSource::from_errno(ENOMEM));
  // No blocking: bytes reach the sink as they are produced, and the stream
  // ends right after its two closing zero blocks.
  if (archive_lib().write_set_format_gnutar(state->archive) != ARCHIVE_OK ||
      archive_lib().write_set_bytes_per_block(state->archive, 0) != ARCHIVE_OK ||
      archive_lib().write_open(state->archive, state.get(), nullptr, write_callback, nullptr) != ARCHIVE_OK) {
    // The error text comes from the library unless the sink has already failed.
    return CliError::io("Failed to start tar archive", failure_of(*state));
  }
  return std::unique_ptr<TarWriter>(new TarWriter(std::move(state)));
}

TarWriter::TarWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The State's destructor runs after this and frees the archive, which closes it with the callback
// muted.
TarWriter::~TarWriter() {
  // Freeing an unclosed archive closes it; what it would still write goes nowhere.
  state_->discard = true;
}

IoStatus TarWriter::add_directory(std::string_view name, const TarEntryFacts& facts) {
  Entry entry = new_entry(name);
  if (entry) {
    archive_lib().entry_set_filetype(entry.get(), AE_IFDIR);
    archive_lib().entry_set_perm(entry.get(), facts.mode);
    // Directories always carry size 0, so only a header is written.
    archive_lib().entry_set_size(entry.get(), 0);
    archive_lib().entry_set_mtime(entry.get(), facts.mtime, 0);
  }
  BRV_TRY_STATUS(write_header(*state_, entry));
  return finish_entry(*state_);
}

// Reads at most 64 KiB at a time and retries on EINTR; example: size 100000 reads 65536 then 34464
// bytes. A read of 0 before `size` bytes is a shrunken file; bytes past `size` are never read.
IoStatus TarWriter::add_file(std::string_view name, const TarEntryFacts& facts, std::uint64_t size, int fd) {
  BRV_TRY_STATUS(begin_file(name, facts, size));
  char buffer[64 * 1024];
  std::uint64_t left = size;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer));
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::ErrorSource::from_errno(errno);
    }
    if (n == 0) return error::ErrorSource::make("file changed size while it was being archived");
    BRV_TRY_STATUS(write_data(std::string_view(buffer, static_cast<std::size_t>(n))));
    left -= static_cast<std::uint64_t>(n);
  }
  return end_file();
}

IoStatus TarWriter::begin_file(std::string_view name, const TarEntryFacts& facts, std::uint64_t size) {
  Entry entry = new_entry(name);
  if (entry) {
    archive_lib().entry_set_filetype(entry.get(), AE_IFREG);
    archive_lib().entry_set_perm(entry.get(), facts.mode);
    archive_lib().entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archive_lib().entry_set_mtime(entry.get(), facts.mtime, 0);
  }
  return write_header(*state_, entry);
}

// The library may accept fewer bytes than offered, so the rest is offered again; a return of zero
// or less is a failure, which also prevents an endless loop.
IoStatus TarWriter::write_data(std::string_view data) {
  while (!data.empty()) {
    const la_ssize_t written = archive_lib().write_data(state_->archive, data.data(), data.size());
    if (written <= 0) return failure_of(*state_);
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

IoStatus TarWriter::end_file() { return finish_entry(*state_); }

IoStatus TarWriter::add_symlink(std::string_view name, std::string_view target) {
  Entry entry = new_entry(name);
  if (entry) {
    archive_lib().entry_set_filetype(entry.get(), AE_IFLNK);
    // Symbolic links get a fixed mode 0777 and no mtime, whatever the target.
    archive_lib().entry_set_perm(entry.get(), 0777);
    archive_lib().entry_set_size(entry.get(), 0);
    archive_lib().entry_set_symlink(entry.get(), std::string(target).c_str());
  }
  BRV_TRY_STATUS(write_header(*state_, entry));
  return finish_entry(*state_);
}

IoStatus TarWriter::finish() {
  if (state_->closed) return {};
  // closed is set before closing, so the library close runs at most once.
  state_->closed = true;
  if (archive_lib().write_close(state_->archive) != ARCHIVE_OK) return failure_of(*state_);
  return {};
}

}  // namespace brv::archive
