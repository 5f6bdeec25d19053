#include "platform/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace brv::platform {
namespace {

// Items carry a schema name, but lookups match on the two attributes alone,
// so an item filed under service/account by another tool is found as well.
const SecretSchema* token_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.brivel.cli.WorkspaceToken";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0].name = "service";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    s.attributes[1].name = "account";
    s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    s.attributes[2].name = nullptr;
    return s;
  }();
  return &schema;
}

struct HashTableDeleter {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableDeleter>;

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// The entry of one workspace: its account name checked and its attributes
// ready for libsecret. The strings must outlive the table.
class Entry {
public:
  static Result<Entry> open(std::string_view workspace_id) {
    if (workspace_id.empty()) {
      return CliError::keychain("Failed to create keychain entry",
                                error::ErrorSource::make("the account name is empty"));
    }
    if (!g_utf8_validate(workspace_id.data(), static_cast<gssize>(workspace_id.size()), nullptr) ||
        workspace_id.find('\0') != std::string_view::npos) {
      return CliError::keychain("Failed to create keychain entry",
                                error::ErrorSource::make("the account name is not valid UTF-8 text"));
    }
    return Entry(std::string(workspace_id));
  }

  Entry(Entry&&) = default;

  GHashTable* attributes() {
    if (!attributes_) {
      attributes_.reset(g_hash_table_new(g_str_hash, g_str_equal));
      g_hash_table_insert(attributes_.get(), const_cast<char*>("service"),
                          const_cast<char*>(kCredentialService));
      g_hash_table_insert(attributes_.get(), const_cast<char*>("account"), account_->data());
    }
    return attributes_.get();
  }
  const std::string& account() const { return *account_; }

private:
  explicit Entry(std::string account) : account_(std::make_unique<std::string>(std::move(account))) {}

  std::unique_ptr<std::string> account_;
  Attributes attributes_;
};

error::SourcePtr source_of(const GError* e) {
  return error::ErrorSource::make(e != nullptr && e->message != nullptr ? e->message : "unknown Secret Service error");
}

}  // namespace

Result<std::optional<std::string>> SecretServiceStore::load_token(std::string_view workspace_id) {
  BRV_TRY(Entry entry, Entry::open(workspace_id));
  GError* raw_error = nullptr;
  gchar* secret = secret_password_lookupv_sync(token_schema(), entry.attributes(), nullptr, &raw_error);
  GErrorPtr error(raw_error);
  if (error) {
    if (secret != nullptr) secret_password_free(secret);
    return CliError::keychain("Failed to fetch token from keychain", source_of(error.get()));
  }
  if (secret == nullptr) return std::optional<std::string>();
  std::string token(secret);
  secret_password_free(secret);
  return std::optional<std::string>(std::move(token));
}

Status SecretServiceStore::store_token(std::string_view workspace_id, std::string_view token) {
  BRV_TRY(Entry entry, Entry::open(workspace_id));
  const std::string label = std::string(kCredentialService) + " token for workspace " + entry.account();
  const std::string secret(token);
  GError* raw_error = nullptr;
  // Storing an item whose attributes match an existing one updates that item.
  gboolean stored = secret_password_storev_sync(token_schema(), entry.attributes(), SECRET_COLLECTION_DEFAULT,
                                                label.c_str(), secret.c_str(), nullptr, &raw_error);
  GErrorPtr error(raw_error);
  if (!stored || error) return CliError::keychain("Failed to store token in keychain", source_of(error.get()));
  return {};
}

Status SecretServiceStore::delete_token(std::string_view workspace_id) {
  BRV_TRY(Entry entry, Entry::open(workspace_id));
  GError* raw_error = nullptr;
  // FALSE without an error means no item matched, which counts as done.
  secret_password_clearv_sync(token_schema(), entry.attributes(), nullptr, &raw_error);
  GErrorPtr error(raw_error);
  if (error) return CliError::keychain("Failed to delete token from keychain", source_of(error.get()));
  return {};
}

}  // namespace brv::platform
