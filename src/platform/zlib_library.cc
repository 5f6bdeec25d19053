/*
 * Loads the zlib shared library once per process and fills its function table; a load that fails
 * ends the program instead of returning.
 */
#include "platform/zlib_library.h"

#include "platform/dynamic_library.h"

namespace brv::platform {
namespace {

constexpr LibraryName kZlib{"libz.so.1", "zlib1g"};

Loaded<ZlibLibrary> load_zlib(std::string_view refused) {
  auto library = DynamicLibrary::open(kZlib, refused);
  if (!library) return library.error();
  ZlibLibrary t;
  SymbolBinder bind(*library);
  bind(t.deflate_init2_, "deflateInit2_");
  bind(t.deflate, "deflate");
  bind(t.deflate_end, "deflateEnd");
  bind(t.inflate_init2_, "inflateInit2_");
  bind(t.inflate, "inflate");
  bind(t.inflate_end, "inflateEnd");
  bind(t.crc32, "crc32");
  return bind.finish(t);
}

}  // namespace

const ZlibLibrary& zlib_library() {
  // A function-local static runs this loader once, and concurrent first callers wait until it
  // finishes.
  static const ZlibLibrary library = [] {
    Loaded<ZlibLibrary> loaded = load_zlib(process_refused_libraries());
    // exit_for_missing_library does not come back, so the static only ever holds a loaded table.
    if (!loaded) exit_for_missing_library(loaded.error());
    return *loaded;
  }();
  return library;
}

}  // namespace brv::platform
