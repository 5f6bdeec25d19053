#pragma once

// The elements every screen of the terminal UI is built from, so that all of
// them share one look: rounded blocks with a bold title and key hints in the
// bottom border, centred message panels, dimmed secondary text, and tables
// with a bold-dim header and a dark-grey highlight bar.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/block.h"
#include "tui/frame.h"
#include "tui/layout.h"
#include "tui/rect.h"
#include "tui/table.h"
#include "tui/text.h"

namespace brv::workers_ui::ui {

inline constexpr std::string_view kKeyHintSeparator = " \u00b7 ";
inline constexpr std::string_view kHighlightSymbol = "\u25b8 ";
inline constexpr std::string_view kPlaceholderDash = "\u2014";
inline constexpr std::string_view kLoadingEllipsis = "\u2026";
inline constexpr std::array<std::string_view, 10> kSpinnerFrames = {
    "\u280b", "\u2819", "\u2839", "\u2838", "\u283c", "\u2834", "\u2826", "\u2827", "\u2807", "\u280f"};

// A key and what it does, as shown in a screen's bottom border.
struct KeyHint {
  std::string_view key;
  std::string_view description;
};

// A block with all four rounded borders, the title " {title} " at the top
// left and, when given, `bottom` at the bottom left; titles are bold.
tui::Block styled_block(std::string_view title, std::optional<tui::Line> bottom = std::nullopt);

// " key label · key label " with keys bold and dim, the rest dim; the outer
// spaces unstyled.
tui::Line key_hints_line(const std::vector<KeyHint>& hints);

// A styled block over `area`, with `lines` centred and wrapped at word
// boundaries (leading spaces kept) in the middle of it, two columns in from
// each side; lines that do not fit start at the top.
void message_panel(tui::Frame& frame, tui::Rect area, std::string_view title, std::vector<tui::Line> lines,
                   std::optional<tui::Line> bottom = std::nullopt);

// The error in red and "Press r to retry" in dim, centred, on the middle row
// of `area` and the row below it.
void retry_panel(tui::Frame& frame, tui::Rect area, std::string_view error);

// "  {label:<15}" in cyan, then the value unstyled.
tui::Line labelled_line(std::string_view label, std::string value);

// `label` in cyan as given, then `value` as styled.
tui::Line header_line(std::string_view label, tui::Span value);

// Text from the service, stripped of control characters.
std::string server_text(std::string_view text);

// `indent` spaces and `width` horizontal rules, dim.
tui::Line rule_line(std::size_t indent, std::size_t width);

// An ISO-8601 timestamp for display: "T" becomes a space, trailing "Z"s go,
// and everything from the first "." on is cut (2025-01-15T10:30:00.000Z
// shows as 2025-01-15 10:30:00).
std::string format_timestamp(std::string_view text);

// The spinner frame of a tick count (one frame per tick, ten frames).
std::string_view spinner_frame(std::uint64_t tick);

// "{spinner} {text}" in dim, for something still loading.
tui::Line loading_line(std::uint64_t tick, std::string_view text);
// The same for `frame`, which it marks animated (the spinner turns).
tui::Line loading_line(tui::Frame& frame, std::uint64_t tick, std::string_view text);

// A table in the shared look: header bold and dim, one column of spacing,
// the selected row bold on dark grey behind "▸ " (a column that is there
// only while a row is selected).
tui::Table styled_table(tui::Row header, std::vector<tui::Row> rows, std::vector<tui::Constraint> widths);
// The same for `row_count` rows made by `make_row` only when drawn.
tui::Table styled_table(tui::Row header, std::size_t row_count, std::function<tui::Row(std::size_t)> make_row,
                        std::vector<tui::Constraint> widths);

}  // namespace brv::workers_ui::ui
