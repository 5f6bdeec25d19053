#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "public_api/media_type.h"

// The file name and type an upload is created with.
namespace brv::commands::files {

// `name` when given; otherwise "upload.<ext>" after the type the leading
// bytes show.
std::string default_upload_file_name(const std::optional<std::string>& name, std::string_view leading,
                                     const public_api::MediaTypeTable& table = public_api::MediaTypeTable::system());

// The last non-empty path segment of an absolute https URL, its
// percent-escapes left in place; none for another scheme, a text that does
// not parse, or a path without such a segment.
std::optional<std::string> external_url_file_name(std::string_view url);

// `explicit_type` as typed when it holds a character other than white space;
// else the table's type for the extension of `file_name`; else none.
std::optional<std::string> external_upload_content_type(
    const std::optional<std::string>& explicit_type, const std::optional<std::string>& file_name,
    const public_api::MediaTypeTable& table = public_api::MediaTypeTable::system());

}  // namespace brv::commands::files
