#include "public_api/upload_content_type.h"

#include <filesystem>

#include "public_api/media_type.h"
#include "text/utf8.h"

namespace brv::public_api {
namespace {

struct ContentSignature {
  std::string_view magic;
  std::size_t offset;
  std::string_view type;
};

constexpr ContentSignature kContentSignatures[] = {
    {"PK\x03\x04", 0, "application/zip"},
    {"PK\x05\x06", 0, "application/zip"},
    {std::string_view("\x1f\x8b", 2), 0, "application/gzip"},
    {"%PDF-", 0, "application/pdf"},
    {"\x89PNG\r\n\x1a\n", 0, "image/png"},
    {"\xff\xd8\xff", 0, "image/jpeg"},
    {"GIF87a", 0, "image/gif"},
    {"GIF89a", 0, "image/gif"},
    {"WEBP", 8, "image/webp"},
    {"BM", 0, "image/bmp"},
    {"OggS", 0, "audio/ogg"},
    {"ID3", 0, "audio/mpeg"},
    {"fLaC", 0, "audio/flac"},
    {"ftyp", 4, "video/mp4"},
    {std::string_view("\x1a\x45\xdf\xa3", 4), 0, "video/webm"},
    {"7z\xbc\xaf\x27\x1c", 0, "application/x-7z-compressed"},
    {"Rar!\x1a\x07", 0, "application/vnd.rar"},
    {"wOFF", 0, "font/woff"},
    {"wOF2", 0, "font/woff2"},
    {std::string_view("\0asm", 4), 0, "application/wasm"},
};

}  // namespace

std::optional<std::string> content_type_from_bytes(std::string_view head) {
  for (const ContentSignature& sig : kContentSignatures) {
    if (head.size() >= sig.offset + sig.magic.size() && head.substr(sig.offset, sig.magic.size()) == sig.magic) {
      if (sig.type == "image/webp" && head.substr(0, 4) != "RIFF") continue;
      return std::string(sig.type);
    }
  }
  return std::nullopt;
}

std::string resolve_upload_content_type(const std::optional<std::string>& explicit_type,
                                        std::string_view file_name, std::string_view head) {
  if (explicit_type) return *explicit_type;
  if (auto sniffed = content_type_from_bytes(head)) return *sniffed;
  const std::filesystem::path name{std::string(file_name)};
  if (auto extension = path_extension(name)) {
    if (auto known = MediaTypeTable::system().lookup(*extension)) return std::string(*known);
  }
  // A text cut at the sniffing limit may end inside a character.
  std::string_view text = head;
  if (head.size() >= kContentSniffBytes) {
    const std::size_t last = text::floor_char_boundary(head, head.size() - 1);
    if (text::decode_utf8(head.substr(last)).status == text::Utf8Status::Truncated) text = head.substr(0, last);
  }
  if (text::is_valid_utf8(text)) return "text/plain";
  return std::string(kOctetStream);
}

}  // namespace brv::public_api
