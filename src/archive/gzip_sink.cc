/*
 * Compresses the bytes written to it into gzip format and passes the output on to another
 * ByteSink. open sets up a deflate stream in a heap State. write feeds input through pump with
 * Z_NO_FLUSH, in pieces of at most UINT_MAX bytes. finish pumps Z_FINISH to emit the rest and the
 * trailer. The destructor ends the deflate stream only when open started it.
 */
#include "archive/gzip_sink.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "error/cli_error.h"
#include "platform/zlib_library.h"

namespace brv::archive {

namespace {

const platform::ZlibLibrary& zlib_lib() { return platform::zlib_library(); }
}  // namespace

struct GzipSink::State {
  explicit State(platform::ByteSink& sink) : out(sink) {}
  platform::ByteSink& out;
  z_stream stream{};
  bool started = false;
  bool finished = false;
  unsigned char buffer[64 * 1024];
};

namespace {

error::SourcePtr zlib_failure(const z_stream& stream, int code) {
  // An allocation failure maps to ENOMEM; other codes use zlib's message, or a fixed text when
  // there is none.
  if (code == Z_MEM_ERROR) return error::ErrorSource::from_errno(ENOMEM);
  return error::ErrorSource::make(stream.msg ? stream.msg : "gzip compression failed");
}

// Runs deflate with `flush` until the input is consumed (and, for Z_FINISH,
// the stream ended), passing every produced chunk on.
IoStatus pump(GzipSink::State& s, int flush) {
  for (;;) {
    s.stream.next_out = s.buffer;
    s.stream.avail_out = sizeof s.buffer;
    const int rc = zlib_lib().deflate(&s.stream, flush);
    if (rc == Z_STREAM_ERROR) return zlib_failure(s.stream, rc);
    const std::size_t produced = sizeof s.buffer - s.stream.avail_out;
    // Output is passed on before the return code is judged, so nothing produced in this round is
    // lost.
    if (produced > 0) BRV_TRY_STATUS(s.out.write({reinterpret_cast<const char*>(s.buffer), produced}));
    if (flush == Z_FINISH) {
      if (rc == Z_STREAM_END) return {};
      // Under Z_FINISH, Z_OK and Z_BUF_ERROR both mean more output is pending, so the loop repeats
      // with a fresh buffer until Z_STREAM_END.
      if (rc != Z_OK && rc != Z_BUF_ERROR) return zlib_failure(s.stream, rc);
    } else if (s.stream.avail_in == 0 && s.stream.avail_out != 0) {
      // Without finishing, a round ends once all input is consumed and the buffer was not filled;
      // a full buffer may mean more output is waiting.
      return {};
    }
  }
}

}  // namespace

Result<std::unique_ptr<GzipSink>> GzipSink::open(platform::ByteSink& out, int level) {
  auto state = std::make_unique<State>(out);
  // windowBits 15 + 16: a gzip header and trailer around the deflate data.
  const int rc = zlib_lib().deflate_init2(&state->stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return CliError::io("Failed to start gzip compression", zlib_failure(state->stream, rc));
  // started lets the destructor call deflate_end only on a stream whose init succeeded.
  state->started = true;
  return std::unique_ptr<GzipSink>(new GzipSink(std::move(state)));
}

GzipSink::GzipSink(std::unique_ptr<State> state) : state_(std::move(state)) {}

GzipSink::~GzipSink() {
  if (state_->started) zlib_lib().deflate_end(&state_->stream);
}

IoStatus GzipSink::write(std::string_view bytes) {
  if (state_->finished) return error::ErrorSource::make("gzip stream already finished");
  while (!bytes.empty()) {
    // avail_in is a uInt, so a larger write is fed in pieces of at most UINT_MAX bytes.
    const std::size_t chunk = std::min<std::size_t>(bytes.size(), UINT_MAX);
    state_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    state_->stream.avail_in = static_cast<uInt>(chunk);
    BRV_TRY_STATUS(pump(*state_, Z_NO_FLUSH));
    bytes.remove_prefix(chunk);
  }
  return {};
}

IoStatus GzipSink::finish() {
  // A second finish is a no-op, while write after finish fails.
  if (state_->finished) return {};
  state_->stream.next_in = nullptr;
  state_->stream.avail_in = 0;
  BRV_TRY_STATUS(pump(*state_, Z_FINISH));
  // finished is set only once the trailer has been passed on; a failed finish leaves it false.
  state_->finished = true;
  return {};
}

}  // namespace brv::archive
