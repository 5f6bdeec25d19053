#pragma once

// ICU's common library (libicuuc), loaded on first use. The ICU headers are
// included for their types, constants and inline UTF-8/UTF-16 macros; every
// function is called through this table. ICU renames its functions by major
// version (ubrk_open is ubrk_open_72); the table binds the names the headers
// map them to, so it follows the ICU it is built against.

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace brv::unicode {

struct IcuLibrary {
  decltype(&::u_charType) char_type = nullptr;
  decltype(&::u_getIntPropertyValue) int_property_value = nullptr;
  decltype(&::u_hasBinaryProperty) has_binary_property = nullptr;
  decltype(&::u_isUWhiteSpace) is_white_space = nullptr;
  decltype(&::u_strToLower) str_to_lower = nullptr;
  decltype(&::ubrk_open) break_open = nullptr;
  decltype(&::ubrk_close) break_close = nullptr;
  decltype(&::ubrk_setText) break_set_text = nullptr;
  decltype(&::ubrk_first) break_first = nullptr;
  decltype(&::ubrk_next) break_next = nullptr;
  decltype(&::ucasemap_open) casemap_open = nullptr;
  decltype(&::ucasemap_close) casemap_close = nullptr;
  decltype(&::ucasemap_utf8ToLower) casemap_utf8_to_lower = nullptr;
};

// libicuuc, loaded by the first caller in the process; when it cannot be
// loaded the program ends at once with status 1 and an error that names
// the library and the Debian package providing it.
const IcuLibrary& icu_library();

}  // namespace brv::unicode
