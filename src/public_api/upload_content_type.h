#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "public_api/media_type.h"

// The media type and file name of an upload, from what the user gave and the
// first bytes of the upload.
namespace brv::public_api {

// The most leading bytes of an upload kept for content detection.
inline constexpr std::size_t kLeadingBytesKept = 8192;

// The media type whose known leading bytes `leading` starts with (common
// image, audio, video, archive, document, font, executable and markup
// formats), if any.
std::optional<std::string_view> sniff_content_type(std::string_view leading);

// The first rule that applies: `explicit_type` as typed when it holds a
// character other than white space; the signature found in `leading`; the
// table's type for the extension of `file_name`'s last component; "text/plain"
// when `leading` is valid UTF-8; "application/octet-stream".
std::string resolve_upload_content_type(const std::optional<std::string>& explicit_type,
                                        const std::optional<std::string>& file_name, std::string_view leading,
                                        const MediaTypeTable& table = MediaTypeTable::system());

// "upload." followed by the first extension the table lists for
// `content_type`, or "upload.bin" when it lists none.
std::string upload_file_name_for_type(std::string_view content_type,
                                      const MediaTypeTable& table = MediaTypeTable::system());

// Whether `text` holds a character other than white space.
bool has_non_space(std::string_view text);

}  // namespace brv::public_api
