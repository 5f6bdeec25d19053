#pragma once

#include <string>
#include <string_view>

namespace brv::public_api {

// An http or https URL text with its path, query and fragment written as the
// URL standard serialises them:
//  - ASCII tabs and line breaks are removed, and C0 controls and spaces at
//    either end of the text;
//  - in the path, "\" counts as "/", and the segments "." and ".." (also
//    written "%2e") are resolved;
//  - each byte of a part's percent-encode set becomes "%" and two upper-case
//    hexadecimal digits: in every part the C0 controls, DEL and every
//    non-ASCII byte, and
//      path:      space " # < > ? ` { }
//      query:     space " # < > '
//      fragment:  space " < > `
//  - everything else is kept, a "%XX" already in the text included (it is
//    never decoded or re-encoded).
// The scheme and the host are written in lower case; the rest of the
// authority is left for the URL parser to judge. A text of another scheme,
// or without "scheme://", is returned unchanged.
std::string serialize_http_url_text(std::string_view text);

}  // namespace brv::public_api
