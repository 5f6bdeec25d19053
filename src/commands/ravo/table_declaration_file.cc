/*
 * Reads a table declaration file, capped at kMaxDeclarationBytes, parses it as JSON into a
 * TableDeclaration, then checks each declared column in order and stops at the first bad one.
 * Relation columns must point at a collection by a non-nil UUID, which is rewritten in place with
 * the checked form; other columns must carry no relation config.
 */
#include "commands/ravo/table_declaration_file.h"

#include <string>

#include "ids/id_text.h"
#include "platform/file_read.h"
#include "records/record_reader.h"

namespace brv::commands::ravo {

namespace {


bool is_relation(records::ColumnType type) {
  return type == records::ColumnType::Relation || type == records::ColumnType::ArrayRelation;
}

}  // namespace

Status check_declared_column(records::DesiredColumn& column) {
  records::ColumnConfig& config = column.config;
  if (!is_relation(column.type)) {
    if (config.entity_type || config.id) {
      return error::usage_error("Column '" + column.name +
                         "' has relation config, but its type is not relation or array_relation.");
    }
    return {};
  }
  // An id of only white space counts as missing, so it gets this message rather than the UUID one.
  if (config.entity_type != records::EntityType::Collection || !config.id || ids::trim_white_space(*config.id).empty()) {
    return error::usage_error("Column '" + column.name +
                       "' requires config with entity_type 'collection' and a non-empty id.");
  }
  std::optional<std::string> id = ids::check_uuid(*config.id);
  if (!id || *id == ids::kNilUuid) {
    return error::usage_error("Column '" + column.name + "' config: Invalid collection ID `" + *config.id +
                       "`. Expected a non-nil UUID.");
  }
  // The column keeps the text that check_uuid returned rather than the one typed.
  config.id = std::move(*id);
  return {};
}

Result<records::TableDeclaration> read_table_declaration(const std::filesystem::path& path) {
  const std::string shown = path.string();
  platform::FileRead file = platform::read_file(path, kMaxDeclarationBytes);
  // The message names the path as given.
  if (!file.ok()) return CliError::io("Failed to read table declaration " + shown, file.failure());
  auto declaration = records::read_text<records::TableDeclaration>(file.content);
  if (!declaration) {
    return CliError::json("Failed to parse table declaration " + shown, declaration.error().to_source());
  }
  records::TableDeclaration table = std::move(declaration).value();
  for (records::DesiredColumn& column : table.table.schema.columns) BRV_TRY_STATUS(check_declared_column(column));
  return table;
}

}  // namespace brv::commands::ravo
