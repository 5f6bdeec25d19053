#pragma once

#include <string>
#include <string_view>

namespace brv::text {

// `segment` percent-encoded as one URL path segment: letters, digits,
// "-._~", the sub-delimiters "!$&'()*+,;=" and ":" "@" stay as they are;
// every other byte ("/", "?", "#", "%", space, controls, non-ASCII) becomes
// "%" and two upper-case hexadecimal digits. A dashed ID comes out unchanged.
std::string percent_encode_path_segment(std::string_view segment);

// `text` with every "%" followed by two hexadecimal digits replaced by the
// byte they name; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace brv::text
