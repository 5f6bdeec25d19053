/*
 * Keeps workspace tokens in the Secret Service through libsecret, with libsecret and GLib loaded
 * at run time instead of linked. The first call loads both libraries once and binds every function
 * pointer into a SecretLibrary. Each operation then opens an Entry, which checks the workspace ID
 * and builds the attribute table naming the item. It makes one synchronous libsecret call, takes
 * ownership of any GError, and turns a failure into a keychain error that carries the GError
 * message.
 */
#include "platform/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "platform/dynamic_library.h"

namespace brv::platform {
namespace {

// libsecret and the GLib functions it is driven with, loaded on first use.
struct SecretLibrary {
  decltype(&::g_hash_table_new) hash_table_new = nullptr;
  decltype(&::g_hash_table_insert) hash_table_insert = nullptr;
  decltype(&::g_hash_table_unref) hash_table_unref = nullptr;
  decltype(&::g_str_hash) str_hash = nullptr;
  decltype(&::g_str_equal) str_equal = nullptr;
  decltype(&::g_error_free) error_free = nullptr;
  decltype(&::g_utf8_validate) utf8_validate = nullptr;

  // These are the attribute-table (v) forms of the calls, so the attributes come from the
  // GHashTable that Entry builds.
  decltype(&::secret_password_lookupv_sync) password_lookupv_sync = nullptr;
  decltype(&::secret_password_storev_sync) password_storev_sync = nullptr;
  decltype(&::secret_password_clearv_sync) password_clearv_sync = nullptr;
  decltype(&::secret_password_free) password_free = nullptr;
};

constexpr LibraryName kGlib{"libglib-2.0.so.0", "libglib2.0-0"};
constexpr LibraryName kLibsecret{"libsecret-1.so.0", "libsecret-1-0"};

// GLib first, so that a machine without it is told so rather than that
// libsecret failed.
Loaded<SecretLibrary> load_secret_library() {
  auto glib = DynamicLibrary::open(kGlib);
  if (!glib) return glib.error();
  auto secret = DynamicLibrary::open(kLibsecret);
  if (!secret) return secret.error();
  SecretLibrary t;
  SymbolBinder glib_bind(*glib);
  glib_bind(t.hash_table_new, "g_hash_table_new");
  glib_bind(t.hash_table_insert, "g_hash_table_insert");
  glib_bind(t.hash_table_unref, "g_hash_table_unref");
  glib_bind(t.str_hash, "g_str_hash");
  glib_bind(t.str_equal, "g_str_equal");
  glib_bind(t.error_free, "g_error_free");
  glib_bind(t.utf8_validate, "g_utf8_validate");
  SymbolBinder secret_bind(*secret);
  secret_bind(t.password_lookupv_sync, "secret_password_lookupv_sync");
  secret_bind(t.password_storev_sync, "secret_password_storev_sync");
  secret_bind(t.password_clearv_sync, "secret_password_clearv_sync");
  secret_bind(t.password_free, "secret_password_free");
  // A failure reported by the GLib binder is returned before the libsecret binder is checked.
  auto checked = glib_bind.finish(t);
  if (!checked) return checked;
  return secret_bind.finish(t);
}

// Loaded once per process. Refusals are checked on every call, before
// anything is opened.
Loaded<const SecretLibrary*> secret_library(std::string_view refused) {
  for (const LibraryName& name : {kGlib, kLibsecret}) {
    if (auto refused_error = refusal(name, refused)) return std::move(*refused_error);
  }
  // Function-local static initialisation runs once even across threads. A failed load is cached as
  // well, so later calls return the same error without retrying.
  static const Loaded<SecretLibrary> loaded = load_secret_library();
  if (!loaded) return loaded.error();
  return &*loaded;
}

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
    // A null name ends libsecret's fixed attribute array, so only the two attributes above are
    // used.
    s.attributes[2].name = nullptr;
    return s;
  }();
  return &schema;
}

// Frees through the loaded function pointer, because GLib itself is not linked.
struct HashTableDeleter {
  const SecretLibrary* lib;
  void operator()(GHashTable* table) const { lib->hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableDeleter>;

struct ErrorDeleter {
  const SecretLibrary* lib;
  void operator()(GError* e) const { lib->error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// The entry of one workspace: libsecret loaded, the account name checked and
// its attributes ready for libsecret. The strings must outlive the table. A
// machine without libsecret or GLib has no credential store: the entry
// cannot be opened.
class Entry {
public:
  static Result<Entry> open(std::string_view workspace_id, std::string_view refused_libraries) {
    const Loaded<const SecretLibrary*> library = secret_library(refused_libraries);
    // The library is checked before the workspace ID, so a machine without libsecret reports that
    // even for an empty ID.
    if (!library) return CliError::keychain("Failed to create keychain entry", library.error().source());
    const SecretLibrary& lib = **library;
    if (workspace_id.empty()) {
      return CliError::keychain("Failed to create keychain entry",
                                error::ErrorSource::make("the account name is empty"));
    }
    // The account is later read as a NUL-terminated C string, so an embedded NUL would silently
    // shorten it; such an ID is rejected along with invalid UTF-8.
    if (!lib.utf8_validate(workspace_id.data(), static_cast<gssize>(workspace_id.size()), nullptr) ||
        workspace_id.find('\0') != std::string_view::npos) {
      return CliError::keychain("Failed to create keychain entry",
                                error::ErrorSource::make("the account name is not valid UTF-8 text"));
    }
    return Entry(lib, std::string(workspace_id));
  }

  Entry(Entry&&) = default;

  const SecretLibrary& lib() const { return *lib_; }
  // Built on first use. The table has no destroy functions, so it owns neither keys nor values:
  // "service" and the service name are static, and the account points into account_.
  GHashTable* attributes() {
    if (!attributes_) {
      attributes_.reset(lib_->hash_table_new(lib_->str_hash, lib_->str_equal));
      lib_->hash_table_insert(attributes_.get(), const_cast<char*>("service"),
                              const_cast<char*>(kCredentialService));
      lib_->hash_table_insert(attributes_.get(), const_cast<char*>("account"), account_->data());
    }
    return attributes_.get();
  }
  const std::string& account() const { return *account_; }
  GErrorPtr take_error(GError* error) const { return GErrorPtr(error, ErrorDeleter{lib_}); }

private:
  // account_ lives on the heap so its characters keep their address when the Entry moves, because
  // the table holds a pointer into them. attributes_ is declared after account_, so the table is
  // released before the string.
  Entry(const SecretLibrary& lib, std::string account)
      : lib_(&lib), account_(std::make_unique<std::string>(std::move(account))), attributes_(nullptr, {&lib}) {}

  const SecretLibrary* lib_;
  std::unique_ptr<std::string> account_;
  Attributes attributes_;
};

error::SourcePtr source_of(const GError* e) {
  // A store that reports failure without a GError reaches here with null and gets the fixed
  // message.
  return error::ErrorSource::make(e != nullptr && e->message != nullptr ? e->message : "unknown Secret Service error");
}

}  // namespace

Result<std::optional<std::string>> SecretServiceStore::load_token(std::string_view workspace_id) {
  BRV_TRY(Entry entry, Entry::open(workspace_id, refused_libraries_));
  GError* raw_error = nullptr;
  gchar* secret = entry.lib().password_lookupv_sync(token_schema(), entry.attributes(), nullptr, &raw_error);
  GErrorPtr error = entry.take_error(raw_error);
  if (error) {
    // A secret returned alongside an error is still freed, so it does not leak.
    if (secret != nullptr) entry.lib().password_free(secret);
    return CliError::keychain("Failed to fetch token from keychain", source_of(error.get()));
  }
  // No error and no secret means no item matched, which is an empty result and not a failure.
  if (secret == nullptr) return std::optional<std::string>();
  std::string token(secret);
  // The token is copied out before libsecret's buffer is freed with libsecret's own free function.
  entry.lib().password_free(secret);
  return std::optional<std::string>(std::move(token));
}

Status SecretServiceStore::store_token(std::string_view workspace_id, std::string_view token) {
  BRV_TRY(Entry entry, Entry::open(workspace_id, refused_libraries_));
  const std::string label = std::string(kCredentialService) + " token for workspace " + entry.account();
  // A string_view need not end in NUL, so the token is copied to get a C string.
  const std::string secret(token);
  GError* raw_error = nullptr;
  // Storing an item whose attributes match an existing one updates that item.
  gboolean stored = entry.lib().password_storev_sync(token_schema(), entry.attributes(), SECRET_COLLECTION_DEFAULT,
                                                     label.c_str(), secret.c_str(), nullptr, &raw_error);
  GErrorPtr error = entry.take_error(raw_error);
  // A false result with no GError is still a failure, reported with the fixed fallback message.
  if (!stored || error) return CliError::keychain("Failed to store token in keychain", source_of(error.get()));
  return {};
}

Status SecretServiceStore::delete_token(std::string_view workspace_id) {
  BRV_TRY(Entry entry, Entry::open(workspace_id, refused_libraries_));
  GError* raw_error = nullptr;
  // FALSE without an error means no item matched, which counts as done.
  entry.lib().password_clearv_sync(token_schema(), entry.attributes(), nullptr, &raw_error);
  GErrorPtr error = entry.take_error(raw_error);
  if (error) return CliError::keychain("Failed to delete token from keychain", source_of(error.get()));
  return {};
}

}  // namespace brv::platform
