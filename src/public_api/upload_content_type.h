#pragma once

#include <optional>
#include <string>
#include <string_view>

// The content type sent with an uploaded file.
namespace brv::public_api {

// How many leading bytes of a file the recognition looks at.
inline constexpr std::size_t kContentSniffBytes = 8192;

// The media type recognised from the first bytes of a file by their
// signature (zip, gzip, PDF, PNG, JPEG, GIF, WebP, ...), or none.
std::optional<std::string> content_type_from_bytes(std::string_view head);

// `explicit_type` when given; else the type recognised from `head`; else
// the type registered for the file name's extension; else "text/plain"
// when `head` is UTF-8 text; else "application/octet-stream". Never fails.
std::string resolve_upload_content_type(const std::optional<std::string>& explicit_type,
                                        std::string_view file_name, std::string_view head);

}  // namespace brv::public_api
