#include "platform/byte_spool.h"

#include <algorithm>
#include <cstring>

#include "platform/anonymous_file.h"
#include "platform/unique_fd.h"

namespace brv::platform {

Status ByteSpool::append(std::string_view bytes) {
  if (held_.size() + bytes.size() < memory_limit_) {
    // The held part is set aside whole at once: grown step by step it would
    // be copied, and take fresh pages, at each step.
    if (held_.capacity() < memory_limit_) held_.reserve(memory_limit_);
    held_.append(bytes);
    return {};
  }
  if (!file_.valid()) {
    AnonymousFile created = create_anonymous_file(directory_);
    if (!created.ok()) return spool_error("Failed to create a temporary file", created.error.source());
    file_ = std::move(created.fd);
  }
  // Whole multiples of the limit go to the file and the rest stays held:
  // every write then starts and ends on such a multiple, which lets the
  // kernel keep the file's cache in large pieces, cheaper to fill, to send
  // and to let go of at the end than pages of odd sizes. What is held goes
  // first, then the new bytes straight from where they are (the held part
  // is always shorter than the limit, so some of them go too).
  const std::size_t total = held_.size() + bytes.size();
  const std::size_t whole = memory_limit_ == 0 ? total : total - total % memory_limit_;
  const std::size_t from_bytes = whole - held_.size();
  IoStatus written = write_all(file_.get(), held_);
  if (written) written = write_all(file_.get(), bytes.substr(0, from_bytes));
  if (!written) return spool_error("Failed to write a temporary file", written.error());
  in_file_ += whole;
  held_.assign(bytes.substr(from_bytes));
  return {};
}

IoStatus ByteSpool::read(std::uint64_t offset, std::size_t length, char* out) const {
  if (offset < in_file_) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, in_file_ - offset));
    if (IoStatus got = read_all_at(file_.get(), offset, out, want); !got) return got;
    out += want;
    offset += want;
    length -= want;
  }
  if (length > 0) std::memcpy(out, held_.data() + (offset - in_file_), length);
  return {};
}

CliError spool_error(std::string message, const error::SourcePtr& reason) {
  return CliError::io(std::move(message), reason ? error::ErrorSource::make_shown_always(reason->text()) : nullptr);
}

}  // namespace brv::platform
