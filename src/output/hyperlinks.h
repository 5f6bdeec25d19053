#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "output/output_env.h"

namespace brv::output {

// Whether OSC 8 hyperlinks may be written to standard error (`to_stderr`) or
// standard output. Reads the environment and the terminal on every call.
bool supports_hyperlinks(bool to_stderr, const OutputEnv& env);

// The text under which `url` is to be printed on standard error or standard
// output: the URL itself, or an OSC 8 hyperlink (styled when colours are on
// there). Prints nothing. An unstyled hyperlink for standard error is
// registered, so one StyledStream write lets it through the colour stripping.
std::string print_url(std::string_view url, bool to_stderr, const OutputEnv& env);

// The two hyperlink forms for `url`.
std::string hyperlink_unstyled(std::string_view url);
std::string hyperlink_styled(std::string_view url);

// The pending pass-through count of a registered hyperlink text (0 when it
// is not registered).
std::size_t registered_hyperlink_count(std::string_view text);

}  // namespace brv::output
