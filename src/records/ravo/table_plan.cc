/*
 * Binds the plan and apply answers to their JSON member names, one table per record. The order
 * listed is each record's element order in its array form, so moving a field changes which element
 * an array reader assigns to it.
 */
#include "records/ravo/table_plan.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(TableTitlePlanChange,
    field<&Self::action>("action"),
    field<&Self::current>("current"),
    field<&Self::desired>("desired"));

BRV_DEFINE_RECORD(TableSchemaPlanChange,
    field<&Self::action>("action"),
    field<&Self::current>("current"),
    field<&Self::desired>("desired"));

BRV_DEFINE_RECORD(TableSelectOptionPlanChange,
    field<&Self::action>("action"),
    field<&Self::column_name>("columnName"),
    field<&Self::current>("current"),
    field<&Self::desired>("desired"));

BRV_DEFINE_RECORD(TableUniqueConstraintPlanChange,
    field<&Self::action>("action"),
    field<&Self::columns>("columns"));

// Read::Default on "uniqueConstraintChanges" means an object lacking that member is not refused:
// finish_missing neither fails nor resets it, so the vector keeps what it held before the read.
BRV_DEFINE_RECORD(TablePlanResponse,
    field<&Self::current_fingerprint>("currentFingerprint"),
    field<&Self::plan_fingerprint>("planFingerprint"),
    field<&Self::action>("action"),
    field<&Self::table_title_change>("tableTitleChange"),
    field<&Self::changes>("changes"),
    field<&Self::select_option_changes>("selectOptionChanges"),
    field<&Self::unique_constraint_changes>("uniqueConstraintChanges", Read::Default),
    field<&Self::destructive>("destructive"));

BRV_DEFINE_RECORD(TableApplyResponse,
    field<&Self::table_id>("tableId"));

}  // namespace brv::records
