#pragma once

#include <cstdint>
#include <string_view>

// Which archive a download or an extraction is about. Its label names the
// archive in every progress line and message; its size hint goes with every
// limit error.
namespace brv::archive {

enum class ArchiveKind : std::uint8_t { Template, Source };

// "Template" or "Source".
std::string_view kind_label(ArchiveKind kind);
// "Use a smaller template repository." or "Upload a smaller source project.".
std::string_view kind_size_hint(ArchiveKind kind);

inline constexpr std::uint64_t kMiB = 1024 * 1024;

}  // namespace brv::archive
