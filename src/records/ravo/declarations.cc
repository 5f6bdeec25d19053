/*
 * Field tables for the table-declaration records; every member is required except
 * uniqueConstraints.
 */
#include "records/ravo/declarations.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(DesiredUniqueConstraint,
    field<&Self::columns>("columns"));

// A missing uniqueConstraints leaves the list empty; writing still emits it, as [] when empty.
BRV_DEFINE_RECORD(DesiredSchema,
    field<&Self::columns>("columns"),
    field<&Self::unique_constraints>("uniqueConstraints", Read::Default));

BRV_DEFINE_RECORD(DesiredTable,
    field<&Self::name>("name"),
    field<&Self::title>("title"),
    field<&Self::schema>("schema"));

BRV_DEFINE_RECORD(TableDeclaration,
    field<&Self::table>("table"));

}  // namespace brv::records
