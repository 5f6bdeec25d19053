/*
 * Turns an app's capabilities into what `apps workflows list` and `get` print. workflow_entries
 * keeps only capabilities with workflow data, as borrowed key and summary pointers that the JSON
 * record builders, the list table and the detail text then read; the entries are valid only while
 * the capability vector lives. The detail view derives its manual-input table from the JSON schema
 * through manual_input_fields and schema_type_label, which accept any JSON shape by falling back
 * to "any" or to no fields.
 */
#include "commands/apps/workflows/workflow_views.h"

#include <fmt/format.h>

#include "json/value_writer.h"
#include "output/server_text.h"
#include "output/table.h"
#include "records/field_table.h"

namespace brv::commands::apps::workflows {

// Member order here is the JSON key order; the schema and connections keys are left out when
// absent instead of written as null, while every other key always appears.
BRV_DEFINE_RECORD(WorkflowListItem,
                  field<&Self::key>("key"),
                  field<&Self::paused>("paused"),
                  field<&Self::name>("name"),
                  field<&Self::description>("description"),
                  field<&Self::trigger_types>("triggerTypes"),
                  field<&Self::manual_input_schema>("manualInputSchema", Write::OmitWhenAbsent),
                  field<&Self::connections>("connections", Write::OmitWhenAbsent));

// The list record without `paused`; the same omission rules for schema and connections.
BRV_DEFINE_RECORD(WorkflowDetail,
                  field<&Self::key>("key"),
                  field<&Self::name>("name"),
                  field<&Self::description>("description"),
                  field<&Self::trigger_types>("triggerTypes"),
                  field<&Self::manual_input_schema>("manualInputSchema", Write::OmitWhenAbsent),
                  field<&Self::connections>("connections", Write::OmitWhenAbsent));

namespace {

// The member `name` of an object; none for anything else.
const nlohmann::json* schema_member(const nlohmann::json& value, const char* name) {
  // Schemas come from the server in any shape, so a null, array or scalar yields nullptr rather
  // than an error.
  if (!value.is_object()) return nullptr;
  auto it = value.find(name);
  return it == value.end() ? nullptr : &*it;
}

std::string enum_entry_text(const nlohmann::json& entry) {
  // For example an enum of ["a", 1, null] labels as a|1|null.
  return entry.is_string() ? entry.get<std::string>() : json::to_compact_text(entry);
}

std::string yes_no(bool value) { return value ? "yes" : "no"; }

// Trigger types of a one-line place: each sanitised, joined with ", ".
std::string trigger_list(const std::vector<std::string>& triggers) {
  std::string out;
  for (const std::string& trigger : triggers) {
    if (!out.empty()) out += ", ";
    out += output::sanitize_server_text(trigger);
  }
  return out;
}

}  // namespace

// The entries point into `capabilities` and own nothing, so the vector must outlive them.
std::vector<completions::WorkflowEntry> workflow_entries(const std::vector<records::Capability>& capabilities) {
  std::vector<completions::WorkflowEntry> entries;
  for (const records::Capability& capability : capabilities) {
    if (capability.workflow_data) entries.push_back({&capability.key, &*capability.workflow_data});
  }
  return entries;
}

// summary.disabled is the value written as `paused`.
WorkflowListItem workflow_list_item(const completions::WorkflowEntry& workflow) {
  const records::WorkflowCapabilitySummary& summary = *workflow.summary;
  return {*workflow.key,          summary.disabled,           summary.name,       summary.description,
          summary.trigger_types, summary.manual_input_schema, summary.connections};
}

WorkflowDetail workflow_detail(const completions::WorkflowEntry& workflow) {
  const records::WorkflowCapabilitySummary& summary = *workflow.summary;
  return {*workflow.key,         summary.name,           summary.description, summary.trigger_types,
          summary.manual_input_schema, summary.connections};
}

std::string schema_type_label(const nlohmann::json& schema) {
  // enum wins over type, so {"type":"string","enum":["a","b"]} labels as a|b; an empty enum array
  // gives an empty label.
  if (const nlohmann::json* values = schema_member(schema, "enum"); values && values->is_array()) {
    std::string label;
    for (std::size_t i = 0; i < values->size(); ++i) {
      if (i > 0) label += '|';
      label += enum_entry_text((*values)[i]);
    }
    return label;
  }
  const nlohmann::json* type = schema_member(schema, "type");
  if (!type) return "any";
  if (type->is_string()) {
    const std::string& name = type->get_ref<const std::string&>();
    // Arrays recurse into items: {"type":"array","items":{"type":"integer"}} gives integer[],
    // missing items gives any[], and an array of arrays of strings gives string[][].
    if (name != "array") return name;
    const nlohmann::json* items = schema_member(schema, "items");
    return (items ? schema_type_label(*items) : std::string("any")) + "[]";
  }
  // Non-string entries are skipped, so ["string", 1, "null"] gives string|null; an array with no
  // strings gives an empty label.
  if (type->is_array()) {
    std::string label;
    for (const nlohmann::json& entry : *type) {
      if (!entry.is_string()) continue;
      if (!label.empty()) label += '|';
      label += entry.get<std::string>();
    }
    return label;
  }
  return "any";
}

std::vector<ManualInputField> manual_input_fields(const nlohmann::json& schema) {
  // Collected first so each property can be checked against it; non-string entries are ignored,
  // and a listed name that is not a property adds no field.
  std::vector<std::string> required;
  if (const nlohmann::json* names = schema_member(schema, "required"); names && names->is_array()) {
    for (const nlohmann::json& name : *names) {
      if (name.is_string()) required.push_back(name.get<std::string>());
    }
  }
  std::vector<ManualInputField> fields;
  const nlohmann::json* properties = schema_member(schema, "properties");
  if (!properties || !properties->is_object()) return fields;
  // Properties come out in the object's iteration order, which the header gives as ascending byte
  // order of names.
  for (const auto& [name, property] : properties->items()) {
    ManualInputField field;
    field.name = name;
    field.type = schema_type_label(property);
    if (const nlohmann::json* text = schema_member(property, "description"); text && text->is_string()) {
      field.description = text->get<std::string>();
    }
    field.required = std::find(required.begin(), required.end(), name) != required.end();
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string render_workflows_table(const std::vector<completions::WorkflowEntry>& workflows) {
  // PAUSED shows summary.disabled, and MANUAL is yes whenever a schema exists, even one with no
  // properties.
  output::Listing listing{{"KEY", "NAME", "MANUAL", "PAUSED", "TRIGGERS"}, {}, output::CellPadding::Characters};
  for (const completions::WorkflowEntry& workflow : workflows) {
    const records::WorkflowCapabilitySummary& summary = *workflow.summary;
    listing.rows.push_back({*workflow.key, summary.name, yes_no(summary.manual_input_schema.has_value()),
                            yes_no(summary.disabled), trigger_list(summary.trigger_types)});
  }
  return output::format_table(listing);
}

std::string render_workflow_detail(const completions::WorkflowEntry& workflow) {
  const records::WorkflowCapabilitySummary& summary = *workflow.summary;
  // Labels are padded to 13 columns, one more than the 12 of "Manual input", so the longest label
  // still keeps a space before its value.
  auto line = [](std::string_view label, std::string_view value) { return fmt::format("{:<13}{}\n", label, value); };
  std::string out = line("Key", output::sanitize_server_text(*workflow.key));
  out += line("Name", output::sanitize_server_text(summary.name));
  // An empty description is shown as "-".
  out += line("Description", summary.description.empty() ? "-" : output::sanitize_server_text(summary.description));
  out += line("Triggers", trigger_list(summary.trigger_types));
  // Three endings: no schema gives "not manually triggerable", a schema with no readable
  // properties gives "none", otherwise a blank line, a MANUAL INPUT heading and the field table
  // follow.
  if (!summary.manual_input_schema) return out + line("Manual input", "not manually triggerable");
  const std::vector<ManualInputField> fields = manual_input_fields(*summary.manual_input_schema);
  if (fields.empty()) return out + line("Manual input", "none");
  output::Listing table{{"FIELD", "TYPE", "REQUIRED", "DESCRIPTION"}, {}, output::CellPadding::Characters};
  table.trim_line_ends = true;
  for (const ManualInputField& field : fields) {
    table.rows.push_back({field.name, field.type, yes_no(field.required), field.description});
  }
  return out + "\nMANUAL INPUT\n" + output::format_table(table);
}

}  // namespace brv::commands::apps::workflows
