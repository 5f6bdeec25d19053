#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The parts of a pasted link that the ID analysis looks at, read the way a
// browser reads an absolute URL (WHATWG rules, reduced to what is needed here).
namespace brv::ids {

struct LinkUrl {
  std::string scheme;                   // lower case
  std::string path;                     // "/"-separated, dot segments resolved
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#", percent-encoded as a browser does
};

// The parts of `text` when it is an absolute URL; none for a relative reference
// or a URL a browser would refuse (for example an http link without a host).
std::optional<LinkUrl> parse_link_url(std::string_view text);

// The name/value pairs of a form-encoded query, in order: "&"-separated, split at
// the first "=", "+" read as a space, percent escapes decoded. Empty pairs are skipped.
std::vector<std::pair<std::string, std::string>> parse_form_query(std::string_view query);

}  // namespace brv::ids
