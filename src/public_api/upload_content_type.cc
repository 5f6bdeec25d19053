/*
 * Works out the media type of an upload and a file name to go with it. resolve_upload_content_type
 * tries each source in turn and stops at the first that gives an answer: a non-blank type from the
 * caller, then sniff_content_type on the leading bytes, then the MediaTypeTable entry for the file
 * name's extension, then a UTF-8 check, then kOctetStream. Sniffing walks kUploadSignatures in
 * array order, stops at the first hit, and tries the markup check only when nothing hits.
 * upload_file_name_for_type goes the other way, from a type to a name through the table.
 */
#include "public_api/upload_content_type.h"

#include <array>
#include <filesystem>

#include "text/utf8.h"
#include "text/white_space.h"

namespace brv::public_api {
namespace {

// One known start of a format: `magic` at `offset` (a "?" in `magic` matches
// any byte).
struct UploadSignature {
  // The byte position in the upload where `magic` must begin. It is nonzero for formats whose
  // marker sits after other bytes: 4 for the ftyp entries and 257 for ustar.
  std::size_t offset;
  // Compared byte for byte by matches_at. A '?' here is a wildcard, so no signature can require a
  // literal '?' byte.
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// Longer and more specific signatures come before the shorter ones they
// share a start with (RIFF containers, ISO media brands).
constexpr std::array kUploadSignatures = {
    // Images.
    UploadSignature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    UploadSignature{0, "\xff\xd8\xff"sv, "image/jpeg"},
    UploadSignature{0, "GIF87a"sv, "image/gif"},
    UploadSignature{0, "GIF89a"sv, "image/gif"},
    UploadSignature{0, "RIFF????WEBP"sv, "image/webp"},
    UploadSignature{0, "BM"sv, "image/bmp"},
    UploadSignature{0, "II*\0"sv, "image/tiff"},
    UploadSignature{0, "MM\0*"sv, "image/tiff"},
    UploadSignature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    UploadSignature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    UploadSignature{4, "ftypavif"sv, "image/avif"},
    UploadSignature{4, "ftypheic"sv, "image/heic"},
    UploadSignature{4, "ftypheix"sv, "image/heic"},
    UploadSignature{4, "ftypmif1"sv, "image/heif"},
    // Audio and video.
    UploadSignature{0, "ID3"sv, "audio/mpeg"},
    UploadSignature{0, "\xff\xfb"sv, "audio/mpeg"},
    UploadSignature{0, "\xff\xf3"sv, "audio/mpeg"},
    UploadSignature{0, "\xff\xf2"sv, "audio/mpeg"},
    UploadSignature{0, "fLaC"sv, "audio/flac"},
    UploadSignature{0, "OggS"sv, "audio/ogg"},
    UploadSignature{0, "RIFF????WAVE"sv, "audio/wav"},
    UploadSignature{0, "RIFF????AVI "sv, "video/x-msvideo"},
    UploadSignature{0, "MThd"sv, "audio/midi"},
    UploadSignature{0, "FORM????AIFF"sv, "audio/aiff"},
    UploadSignature{4, "ftypM4A "sv, "audio/mp4"},
    UploadSignature{4, "ftypqt  "sv, "video/quicktime"},
    UploadSignature{4, "ftyp3gp"sv, "video/3gpp"},
    UploadSignature{4, "ftyp"sv, "video/mp4"},
    UploadSignature{0, "\x1a\x45\xdf\xa3"sv, "video/webm"},
    UploadSignature{0, "FLV"sv, "video/x-flv"},
    // Archives and compressed data.
    UploadSignature{0, "PK\x03\x04"sv, "application/zip"},
    UploadSignature{0, "PK\x05\x06"sv, "application/zip"},
    UploadSignature{0, "\x1f\x8b"sv, "application/gzip"},
    UploadSignature{0, "BZh"sv, "application/x-bzip2"},
    UploadSignature{0, "\xfd" "7zXZ\0"sv, "application/x-xz"},
    UploadSignature{0, "7z\xbc\xaf\x27\x1c"sv, "application/x-7z-compressed"},
    UploadSignature{0, "Rar!\x1a\x07"sv, "application/vnd.rar"},
    UploadSignature{0, "\x28\xb5\x2f\xfd"sv, "application/zstd"},
    UploadSignature{257, "ustar"sv, "application/x-tar"},
    UploadSignature{0, "!<arch>\n"sv, "application/x-archive"},
    // Documents.
    UploadSignature{0, "%PDF-"sv, "application/pdf"},
    UploadSignature{0, "%!PS"sv, "application/postscript"},
    UploadSignature{0, "{\\rtf"sv, "application/rtf"},
    UploadSignature{0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv, "application/x-ole-storage"},
    UploadSignature{0, "SQLite format 3\0"sv, "application/vnd.sqlite3"},
    // Fonts.
    UploadSignature{0, "wOFF"sv, "font/woff"},
    UploadSignature{0, "wOF2"sv, "font/woff2"},
    UploadSignature{0, "OTTO"sv, "font/otf"},
    UploadSignature{0, "\0\1\0\0\0"sv, "font/ttf"},
    // Executables.
    UploadSignature{0, "\x7f" "ELF"sv, "application/x-executable"},
    UploadSignature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    UploadSignature{0, "\0asm"sv, "application/wasm"},
    UploadSignature{0, "\xca\xfe\xba\xbe"sv, "application/java-vm"},
};

// Returns false when `data` ends before offset + magic.size(), so a short upload never matches.
// The ustar entry needs at least 262 bytes.
bool matches_at(std::string_view data, std::size_t offset, std::string_view magic) {
  if (data.size() < offset + magic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i) {
    if (magic[i] != '?' && data[offset + i] != magic[i]) return false;
  }
  return true;
}

char upload_ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is lowered, so `prefix` must be written in lower case; then "<!DOCTYPE HTML>"
// matches the prefix "<!doctype html".
bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (upload_ascii_lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Markup: a document starting (after a byte-order mark and white space) with
// an XML declaration, an HTML doctype or an <html>/<svg> element.
std::optional<std::string_view> sniff_markup(std::string_view data) {
  // A single UTF-8 byte-order mark is skipped before the white space; a second one is not.
  if (data.substr(0, 3) == "\xef\xbb\xbf") data.remove_prefix(3);
  while (!data.empty() && (data.front() == ' ' || data.front() == '\t' || data.front() == '\n' ||
                           data.front() == '\r' || data.front() == '\f')) {
    data.remove_prefix(1);
  }
  // These are prefix tests only, so "<htmlx" also counts as HTML because nothing after the tag
  // name is checked.
  if (starts_with_no_case(data, "<!doctype html") || starts_with_no_case(data, "<html")) return "text/html";
  if (starts_with_no_case(data, "<svg")) return "image/svg+xml";
  // The XML declaration is matched with case, and "<svg" is searched only in the first 512 bytes
  // after the trimmed start. An SVG root further in yields text/xml.
  if (data.substr(0, 5) == "<?xml") {
    return data.substr(0, 512).find("<svg") != std::string_view::npos ? "image/svg+xml" : "text/xml";
  }
  return std::nullopt;
}

}  // namespace

// The first match in array order wins, which is why the four-letter brand entries come before the
// bare "ftyp" one: "....ftypM4A " stops at audio/mp4 before reaching video/mp4. Markup is tried
// only after every binary signature has failed.
std::optional<std::string_view> sniff_content_type(std::string_view leading) {
  for (const UploadSignature& signature : kUploadSignatures) {
    if (matches_at(leading, signature.offset, signature.magic)) return signature.type;
  }
  return sniff_markup(leading);
}

bool has_non_space(std::string_view text) { return !text::is_blank(text); }

std::string resolve_upload_content_type(const std::optional<std::string>& explicit_type,
                                        const std::optional<std::string>& file_name, std::string_view leading,
                                        const MediaTypeTable& table) {
  // The caller's type is returned untouched, with its white space and case; one holding only white
  // space falls through. Sniffing comes before the file name, so a file named photo.txt whose
  // bytes match the PNG entry resolves to image/png.
  if (explicit_type && has_non_space(*explicit_type)) return *explicit_type;
  if (auto sniffed = sniff_content_type(leading)) return std::string(*sniffed);
  if (file_name) {
    // The extension comes from the name as std::filesystem parses it. A name with no extension, or
    // one the table does not know, falls through to the UTF-8 check.
    if (auto extension = path_extension(std::filesystem::path(*file_name))) {
      if (auto type = table.lookup(*extension)) return std::string(*type);
    }
  }
  if (text::is_valid_utf8(leading)) return "text/plain";
  return std::string(kOctetStream);
}

// If the table lists "png" first for image/png, the result is "upload.png"; a type the table lists
// no extension for gives "upload.bin".
std::string upload_file_name_for_type(std::string_view content_type, const MediaTypeTable& table) {
  if (auto extension = table.first_extension(content_type)) return "upload." + std::string(*extension);
  return "upload.bin";
}

}  // namespace brv::public_api
