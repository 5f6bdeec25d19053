#pragma once

// What planTable answers (the changes that applying a declaration would make)
// and what applyTable answers. Every "action" is the service's own word,
// held byte for byte and never compared; the fingerprints are opaque and
// go back to applyTable unchanged.

#include <optional>
#include <string>
#include <vector>

#include "records/ravo/table_declaration.h"
#include "records/record_fwd.h"

namespace brv::records {

// A change of the table's title: both titles are always named.
struct TableTitlePlanChange {
  std::string action;
  std::string current;
  std::string desired;

  bool operator==(const TableTitlePlanChange&) const = default;
};
BRV_DECLARE_RECORD(TableTitlePlanChange);

// A change of one column, in declaration form; a side is absent where there
// is no such column.
struct TableSchemaPlanChange {
  std::string action;
  std::optional<DesiredColumn> current;
  std::optional<DesiredColumn> desired;

  bool operator==(const TableSchemaPlanChange&) const = default;
};
BRV_DECLARE_RECORD(TableSchemaPlanChange);

struct TableSelectOptionPlanChange {
  std::string action;
  std::string column_name;  // the select column that holds the option
  std::optional<CreateSelectOption> current;
  std::optional<CreateSelectOption> desired;

  bool operator==(const TableSelectOptionPlanChange&) const = default;
};
BRV_DECLARE_RECORD(TableSelectOptionPlanChange);

struct TableUniqueConstraintPlanChange {
  std::string action;
  std::vector<std::string> columns;  // column names, in the constraint's order

  bool operator==(const TableUniqueConstraintPlanChange&) const = default;
};
BRV_DECLARE_RECORD(TableUniqueConstraintPlanChange);

// Written with every member; an absent title change as null. An absent
// "uniqueConstraintChanges" reads as no change (null is refused); in the
// array form "destructive" still follows it, so all eight elements are needed.
struct TablePlanResponse {
  std::string current_fingerprint;  // sent back as expectedCurrentFingerprint
  std::string plan_fingerprint;     // sent back as planFingerprint
  std::string action;
  std::optional<TableTitlePlanChange> table_title_change;
  std::vector<TableSchemaPlanChange> changes;
  std::vector<TableSelectOptionPlanChange> select_option_changes;
  std::vector<TableUniqueConstraintPlanChange> unique_constraint_changes;
  bool destructive = false;  // the apply command asks before applying such a plan

  bool operator==(const TablePlanResponse&) const = default;
};
BRV_DECLARE_RECORD(TablePlanResponse);

struct TableApplyResponse {
  std::string table_id;

  bool operator==(const TableApplyResponse&) const = default;
};
BRV_DECLARE_RECORD(TableApplyResponse);

}  // namespace brv::records
