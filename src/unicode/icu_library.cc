/*
 * Loads libicuuc by a versioned file name and binds each IcuLibrary field to the symbol the ICU
 * headers map its plain name to. icu_library() does this once, in a static initialized on the
 * first call, and ends the program through exit_for_missing_library when loading fails.
 */
#include "unicode/icu_library.h"

#include <unicode/uvernum.h>

#include "platform/dynamic_library.h"

// The name a function has in the library: its header maps the plain name to
// the versioned one, and the argument is expanded before it is quoted.
#define BRV_ICU_QUOTE(name) #name
#define BRV_ICU_SYMBOL(name) BRV_ICU_QUOTE(name)

namespace brv::unicode {
namespace {

// Both names carry U_ICU_VERSION_SHORT, so the library opened matches the ICU version the headers
// describe.
constexpr platform::LibraryName kIcu{"libicuuc.so." U_ICU_VERSION_SHORT, "libicu" U_ICU_VERSION_SHORT};

platform::Loaded<IcuLibrary> load(std::string_view refused) {
  auto library = platform::DynamicLibrary::open(kIcu, refused);
  if (!library) return library.error();
  IcuLibrary t;
  platform::SymbolBinder bind(*library);
  bind(t.char_type, BRV_ICU_SYMBOL(u_charType));
  bind(t.int_property_value, BRV_ICU_SYMBOL(u_getIntPropertyValue));
  bind(t.has_binary_property, BRV_ICU_SYMBOL(u_hasBinaryProperty));
  bind(t.is_white_space, BRV_ICU_SYMBOL(u_isUWhiteSpace));
  bind(t.str_to_lower, BRV_ICU_SYMBOL(u_strToLower));
  bind(t.break_open, BRV_ICU_SYMBOL(ubrk_open));
  bind(t.break_close, BRV_ICU_SYMBOL(ubrk_close));
  bind(t.break_set_text, BRV_ICU_SYMBOL(ubrk_setText));
  bind(t.break_first, BRV_ICU_SYMBOL(ubrk_first));
  bind(t.break_next, BRV_ICU_SYMBOL(ubrk_next));
  bind(t.casemap_open, BRV_ICU_SYMBOL(ucasemap_open));
  bind(t.casemap_close, BRV_ICU_SYMBOL(ucasemap_close));
  bind(t.casemap_utf8_to_lower, BRV_ICU_SYMBOL(ucasemap_utf8ToLower));
  return bind.finish(t);
}

}  // namespace

const IcuLibrary& icu_library() {
  // C++ initializes a function-local static once, even when the first callers run concurrently, so
  // the library is loaded a single time.
  static const IcuLibrary library = [] {
    platform::Loaded<IcuLibrary> loaded = load(platform::process_refused_libraries());
    if (!loaded) platform::exit_for_missing_library(loaded.error());
    return *loaded;
  }();
  return library;
}

}  // namespace brv::unicode
