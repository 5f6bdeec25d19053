/*
 * Decides whether a terminal takes OSC 8 hyperlinks and builds the link text for a URL. print_url
 * combines the colour choice with supports_hyperlinks. When it returns an unstyled link for a
 * colourless standard error, it counts that exact text in a process-wide registry under its own
 * mutex. registered_hyperlink_count reads that count back, so a later writer can let the link's
 * escapes through the stripping.
 */
#include "output/hyperlinks.h"

#include <array>
#include <cstdint>

#include "output/color_stream.h"
#include "output/hyperlink_registry.h"
#include "output/unicode.h"
#include "text/utf8.h"

namespace brv::output {
namespace detail {

HyperlinkRegistry& registered_hyperlinks() {
  static HyperlinkRegistry registry;
  return registry;
}

}  // namespace detail

namespace {

// The value of `name` when it is set and valid UTF-8.
std::optional<std::string> unicode_var(const OutputEnv& env, const char* name) {
  auto value = env.var(name);
  // A set value that is not valid UTF-8 counts as unset.
  if (value && !text::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool one_of(const std::string& value, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

// An unsigned decimal (optional "+", digits only) that fits in 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so the 64-bit sum cannot overflow: "4294967296" fails at its last
    // digit.
    if (value > 0xffffffffull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

bool supports_hyperlinks(bool to_stderr, const OutputEnv& env) {
  if (auto force = unicode_var(env, "FORCE_HYPERLINK"))
    return !(force->empty() || *force == "0" || *force == "off" || *force == "false");
  if (auto no = unicode_var(env, "NO_HYPERLINK"))
    if (!no->empty() && *no != "0") return false;
  // NO_COLOR blocks here even when empty, unlike in colors_enabled.
  if (env.var("NO_COLOR")) return false;
  if (!env.is_terminal(to_stderr ? StdStream::Err : StdStream::Out)) return false;
  for (const char* name : {"WT_SESSION", "KITTY_WINDOW_ID", "DOMTERM"})
    if (env.var(name)) return true;
  std::string program = unicode_var(env, "TERM_PROGRAM").value_or("");
  if (one_of(program, {"rex", "Rio", "tern", "Hyper", "Tabby", "vscode", "WezTerm", "ghostty", "iTerm.app",
                       "WarpTerminal", "WaveTerminal"}))
    return true;
  std::string term = unicode_var(env, "TERM").value_or("");
  if (one_of(term, {"foot", "alacritty", "foot-extra", "xterm-kitty"})) return true;
  if (auto vte = unicode_var(env, "VTE_VERSION")) {
    // "6003" passes and "4800" does not; an unparsable value never passes.
    auto version = parse_u32(*vte);
    if (version && *version >= 5000) return true;
  }
  return false;
}

std::string hyperlink_unstyled(std::string_view url) {
  std::string out;
  // Reserves the URL twice plus 14 escape bytes (5 for the opener, 2 for its terminator, 7 for the
  // closer).
  out.reserve(2 * url.size() + 14);
  out.append("\x1b]8;;").append(url).append("\x1b\\").append(url).append("\x1b]8;;\x1b\\");
  return out;
}

std::string hyperlink_styled(std::string_view url) {
  std::string out;
  out.append("\x1b]8;;").append(url).append("\x1b\\");
  // The reset turns off only underline and the foreground colour, leaving other styles as they
  // were.
  out.append("\x1b[4;36m").append(url).append("\x1b[24;39m");
  out.append("\x1b]8;;\x1b\\");
  return out;
}

std::string print_url(std::string_view url, bool to_stderr, const OutputEnv& env) {
  bool colors = colors_enabled(env, to_stderr ? StdStream::Err : StdStream::Out);
  bool linkable = supports_hyperlinks(to_stderr, env) &&
                  (url.substr(0, 8) == "https://" || url.substr(0, 7) == "http://") && !text::has_control_character(url);
  if (!linkable) return std::string(url);
  std::string text = colors ? hyperlink_styled(url) : hyperlink_unstyled(url);
  if (to_stderr && !colors) {
    auto& registry = detail::registered_hyperlinks();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Counted on each call, so printing the same URL twice registers two pass-throughs.
    ++registry.counts[text];
  }
  return text;
}

std::size_t registered_hyperlink_count(std::string_view text) {
  auto& registry = detail::registered_hyperlinks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.counts.find(text);
  return it == registry.counts.end() ? 0 : it->second;
}

}  // namespace brv::output
