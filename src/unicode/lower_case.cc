/*
 * Lower-cases UTF-8 text. Pure ASCII goes through ascii_lower, and anything else goes through an
 * ICU case map opened for each call. The output buffer is sized by a first guess and, if ICU
 * reports it too small, by one more call at the exact size. Any ICU failure returns the input
 * unchanged.
 */
#include "unicode/lower_case.h"

#include <memory>

#include "text/ascii.h"
#include "unicode/icu_library.h"

namespace brv::unicode {
namespace {

const IcuLibrary& icu() { return icu_library(); }

bool is_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

struct CaseMapClose {
  void operator()(UCaseMap* map) const { icu().casemap_close(map); }
};

}  // namespace

std::string to_lower_full(std::string_view utf8) {
  if (is_ascii(utf8)) {
    return text::ascii_lower(utf8);
  }
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects ICU's root locale, which keeps the mapping independent of any
  // locale.
  std::unique_ptr<UCaseMap, CaseMapClose> map(icu().casemap_open("", U_FOLD_CASE_DEFAULT, &status));
  if (U_FAILURE(status)) return std::string(utf8);
  const auto length = static_cast<int32_t>(utf8.size());
  // Lower-casing can grow the text (for instance "İ" to "i̇"); the first call
  // reports the size needed when the guess was too small.
  std::string lower(utf8.size() + 16, '\0');
  int32_t needed = icu().casemap_utf8_to_lower(map.get(), lower.data(), static_cast<int32_t>(lower.size()), utf8.data(),
                                        length, &status);
  // For example, 10 input bytes give a 26-byte first buffer; a longer result makes ICU report
  // `needed`, and the second call writes into exactly that many bytes.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    lower.assign(static_cast<std::size_t>(needed), '\0');
    needed = icu().casemap_utf8_to_lower(map.get(), lower.data(), needed, utf8.data(), length, &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::string(utf8);
  // `needed` is the length ICU wrote, so the spare bytes of the first guess are cut off here.
  lower.resize(static_cast<std::size_t>(needed));
  return lower;
}

}  // namespace brv::unicode
