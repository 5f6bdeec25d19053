/*
 * StyledStream writes to standard error while holding stderr_mutex. With hyperlinks on, it scans
 * each piece for complete OSC 8 links found in the registry's counts. Each match is written
 * straight to the descriptor and its count is spent, while the text around it goes through the
 * underlying stream. Without hyperlinks, gather collects pieces into a batch that write_gathered
 * sends in one write.
 */
#include "output/styled_stream.h"

#include <cstdio>
#include <mutex>

#include <unistd.h>

#include "output/hyperlink_registry.h"
#include "output/hyperlinks.h"
#include "output/stderr_lock.h"
#include "platform/unique_fd.h"

namespace brv::output {
namespace {

constexpr std::string_view kOpen = "\x1b]8;;";
constexpr std::string_view kTerminator = "\x1b\\";
constexpr std::string_view kClose = "\x1b]8;;\x1b\\";

// The length of a complete unstyled hyperlink starting at `p`, or 0.
std::size_t hyperlink_at(std::string_view buffer, std::size_t p) {
  if (buffer.compare(p, kOpen.size(), kOpen) != 0) return 0;
  std::size_t url_start = p + kOpen.size();
  std::size_t term = buffer.find(kTerminator, url_start);
  if (term == std::string_view::npos) return 0;
  std::string_view url = buffer.substr(url_start, term - url_start);
  std::size_t text_start = term + kTerminator.size();
  // 14 is kOpen (5) plus kTerminator (2) plus kClose (7); a URL "a" gives 16.
  std::size_t total = 2 * url.size() + 14;
  // Rejects a link cut off by the end of the buffer before the text and closer are compared.
  if (p + total > buffer.size()) return 0;
  if (buffer.compare(text_start, url.size(), url) != 0) return 0;
  if (buffer.compare(text_start + url.size(), kClose.size(), kClose) != 0) return 0;
  return total;
}

}  // namespace

error::SourcePtr StyledStream::write_one_locked(std::string_view buffer) {
  if (buffer.empty()) return nullptr;
  if (!hyperlinks_) return stream_.write_locked(buffer);
  auto& counts = detail::registered_hyperlinks().counts;
  std::size_t written = 0;
  std::size_t p = 0;
  // Scanning stops once no registered links remain; the rest is written in one call below.
  while (p < buffer.size() && !counts.empty()) {
    std::size_t length = hyperlink_at(buffer, p);
    if (length == 0) {
      ++p;
      continue;
    }
    auto it = counts.find(buffer.substr(p, length));
    if (it == counts.end()) {
      ++p;
      continue;
    }
    // Each registration lets one occurrence through; once the count reaches zero, a later
    // identical link is written through the stream like any text.
    if (--it->second == 0) counts.erase(it);
    if (auto err = stream_.write_locked(buffer.substr(written, p - written))) return err;
    // Anything buffered by stdio must not come after the hyperlink.
    if (stream_.fd() == STDERR_FILENO) std::fflush(stderr);
    // The link goes to the descriptor directly rather than through write_locked, after the text
    // before it.
    if (auto err = platform::write_all(stream_.fd(), buffer.substr(p, length))) return err;
    p += length;
    written = p;
  }
  return stream_.write_locked(buffer.substr(written));
}

StyledStream::WriteResult StyledStream::write_tracked_hyperlinks(std::string_view buffer) {
  WriteResult result;
  result.error = write(buffer);
  // consumed is all or nothing: the whole buffer on success, otherwise 0.
  if (!result.error) result.consumed = buffer.size();
  return result;
}

error::SourcePtr StyledStream::write_pieces(std::initializer_list<std::string_view> pieces) {
  std::unique_lock<std::mutex> map_lock;
  // The registry mutex is taken before stderr_mutex; code taking both must keep this order or it
  // can deadlock.
  if (hyperlinks_) map_lock = std::unique_lock<std::mutex>(detail::registered_hyperlinks().mutex);
  std::lock_guard<std::mutex> stderr_lock(stderr_mutex());
  if (!hyperlinks_) return stream_.write_joined_locked(pieces);
  for (auto piece : pieces)
    if (auto err = write_one_locked(piece)) return err;
  return nullptr;
}

error::SourcePtr StyledStream::gather(std::string& batch, std::initializer_list<std::string_view> pieces) {
  // With hyperlinks, the pieces are written at once and the batch is left untouched.
  if (hyperlinks_) return write_pieces(pieces);
  for (auto piece : pieces) stream_.append_visible(batch, piece);
  return nullptr;
}

error::SourcePtr StyledStream::write_gathered(std::string& batch) {
  if (batch.empty()) return nullptr;
  error::SourcePtr failure;
  {
    std::lock_guard<std::mutex> stderr_lock(stderr_mutex());
    failure = platform::write_all(stream_.fd(), batch);
  }
  // The batch is cleared even when the write failed, so nothing is resent.
  batch.clear();
  return failure;
}

StyledStream stderr_styled(const OutputEnv& env, int fd) {
  ColorStream stream = ColorStream::for_stderr(env, fd);
  // Hyperlink handling is on only for a Strip colour stream whose environment supports hyperlinks.
  bool hyperlinks = stream.kind() == ColorKind::Strip && supports_hyperlinks(true, env);
  return StyledStream(stream, hyperlinks);
}

}  // namespace brv::output
