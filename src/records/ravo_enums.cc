/*
 * Gives each Ravo enum its JSON words by position: the nth word names the nth enumerator. Each
 * list must therefore keep its enum's order and count. Also holds the single hyphenated text form
 * that table plans use for mutability.
 */
#include "records/ravo_enums.h"

#include "records/field_table.h"

namespace brv::records {

// from_text casts the matched position straight to the enum, so a word inserted here out of step
// with ColumnType would read as the wrong type.
BRV_DEFINE_ENUM(ColumnType, "text", "number", "checkbox", "date", "timestamp", "select", "multi_select", "person",
                "relation", "json", "array_text", "array_number", "array_checkbox", "array_date", "array_timestamp",
                "array_person", "array_relation");
BRV_DEFINE_ENUM(IndexType, "btree", "gin", "trigram", "option_sort_key");
BRV_DEFINE_ENUM(IndexColumnTarget, "value", "option_sort_key");
BRV_DEFINE_ENUM(SortDirection, "asc", "desc");
BRV_DEFINE_ENUM(NullsPosition, "first", "last");
BRV_DEFINE_ENUM(IndexPhysicalState, "missing", "building", "invalid", "ready");
BRV_DEFINE_ENUM(ColumnMutability, "read_only", "read_write");
BRV_DEFINE_ENUM(ViewColumnSource, "base", "join", "collection_join", "view_column");
BRV_DEFINE_ENUM(SchemaObjectStatus, "provisioning", "active", "error", "archived");
BRV_DEFINE_ENUM(ViewRole, "default", "custom");
BRV_DEFINE_ENUM(ColumnMetadataAvailability, "available", "partial", "unavailable");
BRV_DEFINE_ENUM(EntityType, "collection");
BRV_DEFINE_ENUM(JoinSourceType, "ravo", "collection");
BRV_DEFINE_ENUM(WorkspaceStatus, "not_provisioned", "provisioning", "ready", "failed");
BRV_DEFINE_ENUM(QueryRejectedStatus, "error");
BRV_DEFINE_ENUM(QueryRejectedCode, "query_invalid");

std::string_view plan_mutability_text(ColumnMutability mutability) {
  // ReadOnly is the only other value, so it gets "read-only".
  return mutability == ColumnMutability::ReadWrite ? "read-write" : "read-only";
}

}  // namespace brv::records
