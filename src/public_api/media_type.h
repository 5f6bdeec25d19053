#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brv::public_api {

inline constexpr std::string_view kOctetStream = "application/octet-stream";

// Extension -> media type, as read from a mime.types table (one
// "type/subtype ext1 ext2 ..." line per type, "#" comments). Extensions are
// held in lower case; the first type listed for an extension wins.
class MediaTypeTable {
public:
  static MediaTypeTable parse(std::string_view text);
  // The system table (/etc/mime.types), read once; empty when unreadable.
  static const MediaTypeTable& system();

  std::optional<std::string_view> lookup(std::string_view extension) const;
  // The first extension listed for `type` (compared in lower case), if any.
  std::optional<std::string_view> first_extension(std::string_view type) const;

private:
  std::map<std::string, std::string, std::less<>> types_;
  std::map<std::string, std::string, std::less<>> first_extensions_;
};

// The extension of the path's last component: the text after its last ".",
// when the component is not ".." and that "." is not its first character.
// None when there is no such extension or it is not valid UTF-8.
std::optional<std::string> path_extension(const std::filesystem::path& path);

// The media type registered for the path's extension, or
// "application/octet-stream". Looks only at the path's text.
std::string guess_content_type(const std::filesystem::path& path,
                               const MediaTypeTable& table = MediaTypeTable::system());

// Checks that `text` is a media type: type "/" subtype, each a token,
// followed by any number of "; name=value" parameters (value a token or a
// quoted string). Returns the reason it is not, or none.
std::optional<std::string> media_type_error(std::string_view text);

}  // namespace brv::public_api
