#pragma once

// The closed vocabularies of the Ravo records. Each is read and written by
// its name, exactly as listed. Values read from a Ravo answer that was set
// aside (a query answer tried as one record, then another) follow the
// set-aside reading rules of records/record_reader.h.

#include <string_view>

#include "records/record_fwd.h"

namespace brv::records {

enum class ColumnType {
  Text, Number, Checkbox, Date, Timestamp, Select, MultiSelect, Person, Relation, Json,
  ArrayText, ArrayNumber, ArrayCheckbox, ArrayDate, ArrayTimestamp, ArrayPerson, ArrayRelation,
};
BRV_DECLARE_ENUM(ColumnType);

enum class IndexType { Btree, Gin, Trigram, OptionSortKey };
BRV_DECLARE_ENUM(IndexType);

enum class IndexColumnTarget { Value, OptionSortKey };
BRV_DECLARE_ENUM(IndexColumnTarget);

enum class SortDirection { Asc, Desc };
BRV_DECLARE_ENUM(SortDirection);

enum class NullsPosition { First, Last };
BRV_DECLARE_ENUM(NullsPosition);

enum class IndexPhysicalState { Missing, Building, Invalid, Ready };
BRV_DECLARE_ENUM(IndexPhysicalState);

enum class ColumnMutability { ReadOnly, ReadWrite };
BRV_DECLARE_ENUM(ColumnMutability);

enum class ViewColumnSource { Base, Join, CollectionJoin, ViewColumn };
BRV_DECLARE_ENUM(ViewColumnSource);

enum class SchemaObjectStatus { Provisioning, Active, Error, Archived };
BRV_DECLARE_ENUM(SchemaObjectStatus);

enum class ViewRole { Default, Custom };
BRV_DECLARE_ENUM(ViewRole);

enum class ColumnMetadataAvailability { Available, Partial, Unavailable };
BRV_DECLARE_ENUM(ColumnMetadataAvailability);

enum class EntityType { Collection };
BRV_DECLARE_ENUM(EntityType);

enum class JoinSourceType { Ravo, Collection };
BRV_DECLARE_ENUM(JoinSourceType);

enum class WorkspaceStatus { NotProvisioned, Provisioning, Ready, Failed };
BRV_DECLARE_ENUM(WorkspaceStatus);

// A query answer counts as rejected only with status "error" and code
// "query_invalid": each of these has that one value.
enum class QueryRejectedStatus { Error };
BRV_DECLARE_ENUM(QueryRejectedStatus);

enum class QueryRejectedCode { QueryInvalid };
BRV_DECLARE_ENUM(QueryRejectedCode);

// The text form of a mutability in the column descriptions of a table plan,
// with a hyphen: "read-only", "read-write". Everywhere else a value is shown
// as its JSON word.
std::string_view plan_mutability_text(ColumnMutability mutability);

}  // namespace brv::records
