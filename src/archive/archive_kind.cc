/*
 * Maps each ArchiveKind to its label and its size hint; a value outside both enumerators falls
 * past the switch and gets the Source texts.
 */
#include "archive/archive_kind.h"

namespace brv::archive {

std::string_view kind_label(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Template:
      return "Template";
    case ArchiveKind::Source:
      return "Source";
  }
  return "Source";
}

std::string_view kind_size_hint(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Template:
      return "Use a smaller template repository.";
    case ArchiveKind::Source:
      return "Upload a smaller source project.";
  }
  return "Upload a smaller source project.";
}

}  // namespace brv::archive
