#pragma once

// The app's workflows as `apps workflows list` and `get` show them: the
// capabilities that carry workflow data, in the service's order, and their
// table, detail and JSON forms.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "completions/caches.h"
#include "records/capabilities/capability.h"
#include "records/record_fwd.h"

namespace brv::commands::apps::workflows {

// The capabilities that are workflows (those with `workflowData`), in
// response order, borrowed from `capabilities`.
std::vector<completions::WorkflowEntry> workflow_entries(const std::vector<records::Capability>& capabilities);

// One workflow of `list --json`: `disabled` is written only as `paused`.
struct WorkflowListItem {
  std::string key;
  bool paused = false;
  std::string name;
  std::string description;
  std::vector<std::string> trigger_types;
  std::optional<nlohmann::json> manual_input_schema;  // left out when absent
  std::optional<std::vector<nlohmann::json>> connections;  // left out when absent
};
BRV_DECLARE_RECORD(WorkflowListItem);

// The workflow of `get --json`: no `paused`.
struct WorkflowDetail {
  std::string key;
  std::string name;
  std::string description;
  std::vector<std::string> trigger_types;
  std::optional<nlohmann::json> manual_input_schema;
  std::optional<std::vector<nlohmann::json>> connections;
};
BRV_DECLARE_RECORD(WorkflowDetail);

WorkflowListItem workflow_list_item(const completions::WorkflowEntry& workflow);
WorkflowDetail workflow_detail(const completions::WorkflowEntry& workflow);

// One property of a manual-input schema, as the detail's field table shows it.
struct ManualInputField {
  std::string name;
  std::string type;  // schema_type_label of the property
  std::string description;
  bool required = false;

  bool operator==(const ManualInputField&) const = default;
};

// The properties of `schema` in ascending byte order of their names; none
// unless `schema` is an object whose "properties" is an object. A name is
// required when the schema's "required" array lists it as a string.
std::vector<ManualInputField> manual_input_fields(const nlohmann::json& schema);

// The display type of one property schema: an "enum" array's entries joined
// with "|" (strings bare, other values compact JSON); else by "type": an
// array type is its items' label (or "any") with "[]", a string is itself,
// an array of strings is joined with "|"; anything else "any".
std::string schema_type_label(const nlohmann::json& schema);

// The table of `list` (workflows not empty): KEY, NAME, MANUAL, PAUSED and
// TRIGGERS; widths in bytes, cells filled in characters, lines kept whole.
std::string render_workflows_table(const std::vector<completions::WorkflowEntry>& workflows);

// The human text of `get`: labelled lines, then the manual input.
std::string render_workflow_detail(const completions::WorkflowEntry& workflow);

}  // namespace brv::commands::apps::workflows
