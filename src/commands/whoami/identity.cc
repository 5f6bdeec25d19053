/*
 * Turns the /v1/users/me JSON answer into a WhoamiIdentity and prints it as a labelled table or as
 * one tab-separated line. identity_from_me_response reads each field through text_at, and
 * read_owner then fills the owner from the bot's owner object. unexpected_me_response rejects an
 * identity with no id, name or type. Both printers pass server text through sanitize_server_text,
 * then write and flush.
 */
#include "commands/whoami/identity.h"

#include <initializer_list>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "output/server_text.h"

namespace brv::commands::whoami {
namespace {

// The value at the path of member names, when it is a non-empty string.
std::optional<std::string> text_at(const nlohmann::json& value, std::initializer_list<const char*> path) {
  // Walks the path one member at a time; a non-object or a missing member at any step gives no
  // value instead of throwing, e.g. a "bot" that is a string.
  const nlohmann::json* at = &value;
  for (const char* key : path) {
    if (!at->is_object()) return std::nullopt;
    auto it = at->find(key);
    if (it == at->end()) return std::nullopt;
    at = &*it;
  }
  // An empty string counts as absent, so it prints no table row and an empty plain cell.
  if (!at->is_string() || at->get_ref<const std::string&>().empty()) return std::nullopt;
  return at->get<std::string>();
}

void read_owner(const nlohmann::json& response, WhoamiIdentity& identity) {
  auto owner_type = text_at(response, {"bot", "owner", "type"});
  if (!owner_type) return;
  if (*owner_type == "user") {
    const nlohmann::json& owner = response.at("bot").at("owner");  // both objects: the type was read
    auto user = owner.find("user");
    if (user != owner.end() && user->is_object()) {
      identity.owner_id = text_at(*user, {"id"});
      identity.owner_name = text_at(*user, {"name"});
      identity.owner_type = text_at(*user, {"type"});
    }
    // When the nested user object has no type of its own, the owner type falls back to "user", as
    // read from the owner object.
    if (!identity.owner_type) identity.owner_type = "user";
  } else if (*owner_type == "workspace") {
    // Reuses the workspace fields, so identity_from_me_response must fill workspace_id and
    // workspace_name before it calls read_owner.
    identity.owner_id = identity.workspace_id;
    identity.owner_name = identity.workspace_name;
    identity.owner_type = "workspace";
  } else {
    // Any other owner type is kept as given, with no owner id or name.
    identity.owner_type = std::move(owner_type);
  }
}

std::string cell(const std::optional<std::string>& value) {
  return value ? output::sanitize_server_text(*value) : std::string();
}

Status write(output::StdoutLock& out, std::string_view text) {
  if (IoStatus written = out.write(text); !written) return error::write_output_error(written.error());
  if (IoStatus flushed = out.flush(); !flushed) return error::write_output_error(flushed.error());
  return {};
}

}  // namespace

WhoamiIdentity identity_from_me_response(const nlohmann::json& response) {
  WhoamiIdentity identity;
  identity.id = text_at(response, {"id"});
  identity.name = text_at(response, {"name"});
  identity.type = text_at(response, {"type"});
  identity.email = text_at(response, {"person", "email"});
  // A bot token has no person of its own, so the owning user's email is tried next.
  if (!identity.email) identity.email = text_at(response, {"bot", "owner", "user", "person", "email"});
  identity.workspace_id = text_at(response, {"bot", "workspace_id"});
  identity.workspace_name = text_at(response, {"bot", "workspace_name"});
  read_owner(response, identity);
  return identity;
}

Status unexpected_me_response(const WhoamiIdentity& identity) {
  // Any one of the three is enough; an identity holding only an email or a workspace still fails.
  if (identity.id || identity.name || identity.type) return {};
  return error::api_error_with_hint("Unexpected /v1/users/me response.",
                                    "Run `brv whoami --json` to inspect the raw response.");
}

Status print_whoami_table(output::StdoutLock& out, const WhoamiIdentity& identity) {
  std::string workspace;
  // Name "Docs" and id "w1" give "Docs (w1)"; either one alone is shown bare, and with neither the
  // Workspace row is left out.
  if (identity.workspace_name && identity.workspace_id) {
    workspace = fmt::format("{} ({})", *identity.workspace_name, *identity.workspace_id);
  } else if (identity.workspace_name) {
    workspace = *identity.workspace_name;
  } else if (identity.workspace_id) {
    workspace = *identity.workspace_id;
  }
  std::string text;
  auto line = [&](std::string_view label, const std::optional<std::string>& value) {
    // Pads the label to 12 characters, then adds a space, so "ID" is followed by 11 spaces before
    // its value.
    if (value) text += fmt::format("{:<12} {}\n", label, output::sanitize_server_text(*value));
  };
  line("Name", identity.name);
  line("ID", identity.id);
  line("Type", identity.type);
  line("Email", identity.email);
  line("Workspace", workspace.empty() ? std::nullopt : std::optional<std::string>(workspace));
  line("Owner Name", identity.owner_name);
  line("Owner ID", identity.owner_id);
  line("Owner Type", identity.owner_type);
  return write(out, text);
}

Status print_whoami_plain(output::StdoutLock& out, const WhoamiIdentity& identity) {
  // Always nine cells in the struct's field order; an absent field leaves an empty cell between
  // tabs, so each column keeps its position.
  std::string text = fmt::format(
      "{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", cell(identity.id), cell(identity.name), cell(identity.type),
      cell(identity.email), cell(identity.workspace_id), cell(identity.workspace_name), cell(identity.owner_id),
      cell(identity.owner_name), cell(identity.owner_type));
  return write(out, text);
}

}  // namespace brv::commands::whoami
