#pragma once

#include <filesystem>

#include "commands/ravo/tables_args.h"
#include "error/result.h"
#include "records/ravo/declarations.h"

// The table declaration file of `ravo tables plan` and `apply`.
namespace brv::commands::ravo {

// The largest declaration file read.
inline constexpr std::size_t kMaxDeclarationBytes = 16 * 1024 * 1024;

// Reads and checks the declaration at `path`:
//   - "Failed to read table declaration <path>" (I/O error) when the file
//     cannot be read (it must be a regular file of at most 16 MiB);
//   - "Failed to parse table declaration <path>" (JSON error) when it is not
//     a TableDeclaration;
//   - a usage error naming the first column whose relation configuration is
//     wrong (see check_declared_column).
// Valid collection IDs come back lower-case and dashed.
Result<records::TableDeclaration> read_table_declaration(const std::filesystem::path& path);

// Checks one declared column's configuration and normalises its collection
// ID: a column that is not a relation may have none; a relation or
// array_relation column needs entity_type "collection" and a non-nil UUID.
Status check_declared_column(records::DesiredColumn& column);

}  // namespace brv::commands::ravo
