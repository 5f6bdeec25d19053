#pragma once

// zlib, loaded on first use. <zlib.h> is included for its types and
// constants; every function is called through this table. deflateInit2 and
// inflateInit2 are macros over the versioned entry points bound here: call
// deflate_init2/inflate_init2 below instead.

#include <zlib.h>

namespace brv::platform {

struct ZlibLibrary {
  decltype(&::deflateInit2_) deflate_init2_ = nullptr;
  decltype(&::deflate) deflate = nullptr;
  decltype(&::deflateEnd) deflate_end = nullptr;
  decltype(&::inflateInit2_) inflate_init2_ = nullptr;
  decltype(&::inflate) inflate = nullptr;
  decltype(&::inflateEnd) inflate_end = nullptr;
  decltype(&::crc32) crc32 = nullptr;

  // What deflateInit2 and inflateInit2 expand to.
  int deflate_init2(z_stream* stream, int level, int method, int window_bits, int mem_level, int strategy) const {
    return deflate_init2_(stream, level, method, window_bits, mem_level, strategy, ZLIB_VERSION,
                          static_cast<int>(sizeof(z_stream)));
  }
  int inflate_init2(z_stream* stream, int window_bits) const {
    return inflate_init2_(stream, window_bits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
  }
};

// zlib, loaded by the first caller in the process; when it cannot be loaded
// the program ends at once with status 1 and an error that names the
// library and the Debian package providing it.
const ZlibLibrary& zlib_library();

}  // namespace brv::platform
