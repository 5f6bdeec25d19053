/*
 * Reads gzip data from a file descriptor and returns the decompressed bytes, stopping at the end
 * of the first gzip member or after cap bytes. State holds the inflate stream, a 64 KiB input
 * buffer refilled from an FdSource, and a failure that stays once recorded. read runs inflate into
 * the caller's span until some output appears, the member ends or a failure occurs. Bytes already
 * produced are returned first, and the failure shows on the following call.
 */
#include "archive/gzip_source.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>
#include "platform/zlib_library.h"

namespace brv::archive {

namespace {

const platform::ZlibLibrary& zlib() { return platform::zlib_library(); }
}  // namespace

struct GzipSource::State {
  explicit State(int fd) : input(fd), buffer(64 * 1024) {}
  ~State() {
    // ready guards inflate_end, so a stream whose init failed is never ended.
    if (ready) zlib().inflate_end(&stream);
  }

  platform::FdSource input;
  std::vector<char> buffer;
  z_stream stream{};
  bool ready = false;
  bool input_done = false;
  bool finished = false;       // the member's end was read and checked
  error::SourcePtr failure;    // sticky
};

GzipSource::GzipSource(int fd, std::uint64_t cap) : state_(std::make_unique<State>(fd)), cap_(cap) {
  // 15 window bits plus 16: a gzip wrapper only, its checks verified.
  if (zlib().inflate_init2(&state_->stream, 15 + 16) == Z_OK) {
    state_->ready = true;
  } else {
    state_->failure = error::ErrorSource::make("cannot start the gzip decompressor");
  }
}

GzipSource::~GzipSource() = default;

IoResult<std::size_t> GzipSource::read(std::span<char> out) {
  State& s = *state_;
  if (s.failure) return s.failure;
  const std::size_t capacity = out.size();
  // Returns 0 at the member's end, at the cap or for an empty span: with cap 10 and 10 delivered,
  // reads return 0 even if more data follows.
  if (s.finished || delivered_ == cap_ || capacity == 0) return std::size_t{0};
  // room is the least of the span size, the bytes left under the cap and UINT_MAX: capacity 64
  // KiB, cap 100 and 90 delivered give 10.
  const std::uint64_t room = std::min<std::uint64_t>({capacity, cap_ - delivered_, UINT_MAX});
  z_stream& z = s.stream;
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(room);
  // The loop runs until inflate has written at least one byte.
  while (z.avail_out == room) {
    if (z.avail_in == 0 && !s.input_done) {
      const IoResult<std::size_t> got = s.input.read(std::span<char>(s.buffer.data(), s.buffer.size()));
      if (!got) {
        s.failure = got.error();
        break;
      }
      const std::size_t n = *got;
      // A zero-byte read marks the input's end; inflate then sees no input.
      if (n == 0) s.input_done = true;
      z.next_in = reinterpret_cast<Bytef*>(s.buffer.data());
      z.avail_in = static_cast<uInt>(n);
    }
    const int rc = zlib().inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.finished = true;
      break;
    }
    if (rc == Z_OK) continue;
    // An empty buffer while input remains just needs a refill at the top of the loop.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && !s.input_done) continue;
    // Input ended before the gzip member did, so the stream is reported as truncated.
    if (rc == Z_BUF_ERROR && s.input_done) {
      s.failure = error::ErrorSource::make("unexpected end of gzip stream");
    } else if (rc == Z_MEM_ERROR) {
      s.failure = error::ErrorSource::from_errno(ENOMEM);
    } else {
      s.failure = error::ErrorSource::make(z.msg != nullptr ? std::string("corrupt gzip stream: ") + z.msg
                                                             : std::string("corrupt gzip stream"));
    }
    break;
  }
  // Bytes produced before any failure still count toward the cap.
  const std::size_t produced = static_cast<std::size_t>(room - z.avail_out);
  delivered_ += produced;
  if (produced > 0) return produced;  // a failure shows on the next read
  if (s.failure) return s.failure;
  return std::size_t{0};
}

}  // namespace brv::archive
