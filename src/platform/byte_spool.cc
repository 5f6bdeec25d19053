#include "platform/byte_spool.h"

#include <algorithm>
#include <cstring>

#include "platform/anonymous_file.h"
#include "platform/unique_fd.h"

namespace brv::platform {

Status ByteSpool::append(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() < memory_limit_) return {};
  if (!file_.valid()) {
    AnonymousFile created = create_anonymous_file(directory_);
    if (!created.ok()) return CliError::io("Failed to create a temporary file", created.error.source());
    file_ = std::move(created.fd);
  }
  // Whole multiples of the limit go to the file and the rest stays held:
  // every write then starts and ends on such a multiple, which lets the
  // kernel keep the file's cache in large pieces, cheaper to fill, to send
  // and to let go of at the end than pages of odd sizes.
  const std::size_t whole = memory_limit_ == 0 ? held_.size() : held_.size() - held_.size() % memory_limit_;
  if (IoStatus written = write_all(file_.get(), std::string_view(held_).substr(0, whole)); !written) {
    return CliError::io("Failed to write a temporary file", written.error());
  }
  in_file_ += whole;
  held_.erase(0, whole);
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

}  // namespace brv::platform
