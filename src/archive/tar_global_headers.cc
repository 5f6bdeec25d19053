#include "archive/tar_global_headers.h"

#include <algorithm>

namespace brv::archive {
namespace {

constexpr std::size_t kBlock = 512;

// A numeric header field: octal digits (spaces and NULs around them), or
// base-256 when the first byte has its top bit set.
std::uint64_t tar_number(std::string_view field) {
  if (!field.empty() && (static_cast<unsigned char>(field[0]) & 0x80) != 0) {
    std::uint64_t value = static_cast<unsigned char>(field[0]) & 0x7F;
    for (std::size_t i = 1; i < field.size(); ++i) {
      if (value > (UINT64_MAX >> 8)) return UINT64_MAX;
      value = (value << 8) | static_cast<unsigned char>(field[i]);
    }
    return value;
  }
  std::uint64_t value = 0;
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value > (UINT64_MAX >> 3)) return UINT64_MAX;
    value = (value << 3) | static_cast<std::uint64_t>(field[i] - '0');
  }
  return value;
}

// A text header field up to its first NUL.
std::string_view tar_text(std::string_view field) { return field.substr(0, std::min(field.find('\0'), field.size())); }

std::uint64_t padded_to_blocks(std::uint64_t size) {
  const std::uint64_t rest = size % kBlock;
  return rest == 0 ? size : (size > UINT64_MAX - (kBlock - rest) ? UINT64_MAX : size + (kBlock - rest));
}

}  // namespace

void TarGlobalHeaderScanner::feed(std::string_view bytes) {
  while (!bytes.empty() && !ended_) {
    if (skip_ > 0) {
      const std::uint64_t n = std::min<std::uint64_t>(skip_, bytes.size());
      skip_ -= n;
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    const std::size_t take = std::min(kBlock - block_.size(), bytes.size());
    block_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (block_.size() == kBlock) {
      header_block();
      block_.clear();
    }
  }
}

void TarGlobalHeaderScanner::header_block() {
  const std::string_view h(block_);
  if (sparse_extension_) {
    // An old GNU sparse extension block: byte 504 says whether another follows.
    sparse_extension_ = h[504] != '\0';
    if (!sparse_extension_) skip_ = padded_to_blocks(pending_size_);
    return;
  }
  if (std::all_of(h.begin(), h.end(), [](char c) { return c == '\0'; })) {
    ended_ = true;  // the end of the archive (or of what can be followed)
    return;
  }
  const char type = h[156];
  const std::uint64_t size = tar_number(h.substr(124, 12));
  if (type == 'g') {
    TarGlobalHeader header;
    std::string path(tar_text(h.substr(0, 100)));
    if (h.substr(257, 6) == std::string_view("ustar\0", 6)) {
      const std::string_view prefix = tar_text(h.substr(345, 155));
      if (!prefix.empty()) path = std::string(prefix) + "/" + path;
    }
    header.path = std::move(path);
    header.size = size;
    header.mode = static_cast<std::uint32_t>(tar_number(h.substr(100, 8)) & 07777);
    header.mtime = static_cast<std::int64_t>(std::min<std::uint64_t>(tar_number(h.substr(136, 12)), INT64_MAX));
    header.entries_before = entries_;
    pending_.push_back(std::move(header));
  } else if (type != 'x' && type != 'L' && type != 'K') {
    ++entries_;  // an entry the library shows
  }
  if (type == 'S' && h[482] != '\0') {
    sparse_extension_ = true;  // extension blocks come before the data
    pending_size_ = size;
    return;
  }
  skip_ = padded_to_blocks(size);
}

}  // namespace brv::archive
