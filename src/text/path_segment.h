#pragma once

#include <string>
#include <string_view>

namespace brv::text {

// `segment` percent-encoded as one URL path segment: letters, digits,
// "-._~", the sub-delimiters "!$&'()*+,;=" and ":" "@" stay as they are;
// every other byte ("/", "?", "#", "%", space, controls, non-ASCII) becomes
// "%" and two upper-case hexadecimal digits. A dashed ID comes out unchanged.
std::string percent_encode_path_segment(std::string_view segment);

}  // namespace brv::text
