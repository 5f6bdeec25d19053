#include "api/run_log_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "json/string_unescape.h"

namespace brv::api {

Status RunLogText::for_each_piece(const std::function<Status(std::string_view piece)>& take) const {
  if (!spooled_) return decoded_.empty() ? Status{} : take(decoded_);
  // Each piece of the raw text is decoded where it stands. An escape cut
  // by the end of a piece (at most a surrogate pair, twelve bytes) is
  // carried to the front of the next.
  constexpr std::size_t kPieceBytes = 64 * 1024;
  constexpr std::size_t kLongestEscape = 12;
  std::string buffer(kPieceBytes + kLongestEscape, '\0');
  std::uint64_t next = span_.offset;
  const std::uint64_t end = span_.offset + span_.length;
  std::size_t carried = 0;
  while (next < end) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, end - next));
    if (IoStatus read = body_.read(next, length, buffer.data() + carried); !read) {
      return platform::spool_error("Failed to read a temporary file", read.error());
    }
    next += length;
    const std::size_t size = carried + length;
    std::size_t read = 0;
    const std::size_t decoded = json::unescape_some(buffer.data(), size, read, buffer.data(), size);
    if (decoded > 0) BRV_TRY_STATUS(take(std::string_view(buffer.data(), decoded)));
    carried = size - read;
    if (carried > kLongestEscape) std::abort();  // only a cut escape is left over from checked text
    std::memmove(buffer.data(), buffer.data() + read, carried);
  }
  if (carried != 0) std::abort();  // the checked text ends with a whole escape
  return {};
}

}  // namespace brv::api
