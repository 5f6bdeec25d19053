#include "tui/graphemes.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

#include "text/utf8.h"
#include "unicode/icu_library.h"

namespace brv::tui {
namespace {

const unicode::IcuLibrary& icu() { return unicode::icu_library(); }

bool is_plain_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Characters that must not reach the terminal on their own: controls and the
// characters the segmentation rules treat as controls (format characters such
// as bidirectional overrides, line and paragraph separators).
bool is_dropped(UChar32 c) {
  if (c == 0x200D || c == 0x200C) return false;  // joiners shape emoji and scripts
  const auto gcb = icu().int_property_value(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
  return gcb == U_GCB_CONTROL || gcb == U_GCB_CR || gcb == U_GCB_LF;
}

int code_point_width(UChar32 c) {
  const auto ea = icu().int_property_value(c, UCHAR_EAST_ASIAN_WIDTH);
  if (ea == U_EA_WIDE || ea == U_EA_FULLWIDTH) return 2;
  if (icu().has_binary_property(c, UCHAR_EMOJI_PRESENTATION)) return 2;
  const auto category = icu().char_type(c);
  if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) return 0;
  if (icu().has_binary_property(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return 0;
  // Hangul vowels and final consonants join the syllable before them.
  const auto hst = icu().int_property_value(c, UCHAR_HANGUL_SYLLABLE_TYPE);
  if (hst == U_HST_VOWEL_JAMO || hst == U_HST_TRAILING_JAMO) return 0;
  return 1;
}

// The width of one cluster: that of its first character, widened to two
// when an emoji is asked for its emoji form (U+FE0F).
int cluster_width(const UChar* units, int32_t length) {
  int32_t i = 0;
  UChar32 first;
  U16_NEXT(units, i, length, first);
  int width = code_point_width(first);
  if (width == 1 && icu().has_binary_property(first, UCHAR_EMOJI)) {
    while (i < length) {
      UChar32 c;
      U16_NEXT(units, i, length, c);
      if (c == 0xFE0F) return 2;
    }
  }
  return width;
}

struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { icu().break_close(it); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorCloser>;

// A character break iterator over `units`. Opening one loads and builds
// the break rules, which costs far more than the segmentation of a short
// text, so each thread opens one and points it at each new text.
UBreakIterator* character_breaks(const std::u16string& units, UErrorCode& status) {
  thread_local BreakIterator cached;
  const auto length = static_cast<int32_t>(units.size());
  if (!cached) {
    cached.reset(icu().break_open(UBRK_CHARACTER, "", units.data(), length, &status));
    if (U_FAILURE(status)) cached.reset();
  } else {
    icu().break_set_text(cached.get(), units.data(), length, &status);
  }
  return cached.get();
}

}  // namespace

std::vector<Grapheme> graphemes(std::string_view text) {
  std::vector<Grapheme> out;
  if (is_plain_ascii(text)) {
    out.reserve(text.size());
    for (char c : text) out.push_back(Grapheme{std::string(1, c), 1});
    return out;
  }

  // Decode (ill-formed bytes become U+FFFD), drop controls, re-encode as
  // UTF-16 for the break iterator.
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const text::Utf8Sequence sequence = text::decode_utf8(text.substr(i));
    i += std::max<std::size_t>(sequence.length, 1);
    const UChar32 c = sequence.status == text::Utf8Status::Ok ? static_cast<UChar32>(sequence.code_point) : 0xFFFD;
    if (is_dropped(c)) continue;
    if (U_IS_BMP(c)) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      units.push_back(static_cast<char16_t>(U16_LEAD(c)));
      units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  if (units.empty()) return out;

  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* const it = character_breaks(units, status);
  const UChar* data = units.data();
  auto emit = [&](int32_t start, int32_t end) {
    Grapheme g;
    g.width = cluster_width(data + start, end - start);
    for (int32_t i = start; i < end;) {
      UChar32 c;
      U16_NEXT(data, i, end, c);
      text::append_utf8(g.symbol, static_cast<char32_t>(c));
    }
    out.push_back(std::move(g));
  };
  if (U_FAILURE(status)) {
    // No segmentation data: one cluster per code point.
    for (int32_t i = 0; i < static_cast<int32_t>(units.size());) {
      const int32_t start = i;
      U16_FWD_1(data, i, static_cast<int32_t>(units.size()));
      emit(start, i);
    }
    return out;
  }
  int32_t start = icu().break_first(it);
  for (int32_t end = icu().break_next(it); end != UBRK_DONE; end = icu().break_next(it)) {
    emit(start, end);
    start = end;
  }
  return out;
}

std::size_t display_width(std::string_view text) {
  if (is_plain_ascii(text)) return text.size();
  std::size_t width = 0;
  for (const auto& g : graphemes(text)) width += static_cast<std::size_t>(g.width);
  return width;
}

bool is_break_space(std::string_view symbol) {
  if (symbol.size() == 1) return symbol[0] == ' ' || symbol[0] == '\t';
  const text::Utf8Sequence sequence = text::decode_utf8(symbol);
  if (sequence.status != text::Utf8Status::Ok || sequence.length != symbol.size()) return false;
  const auto c = static_cast<UChar32>(sequence.code_point);
  if (c == 0x00A0 || c == 0x2007 || c == 0x202F) return false;
  return icu().is_white_space(c);
}

}  // namespace brv::tui
