/*
 * Picks the template hosts from the environment, each falling back to its public GitHub host when
 * its variable is unset or empty, and builds the catalogue's raw-file URL from them.
 */
#include "templates/template_hosts.h"

namespace brv::templates {

namespace {

constexpr char kWebBase[] = "https://github.com";
constexpr char kRawBase[] = "https://raw.githubusercontent.com";
constexpr char kArchiveBase[] = "https://codeload.github.com";

std::string host_or(const config::Env& env, const char* name, const char* fallback) {
  if (auto value = config::env_var_non_empty(env, name)) return *value;
  return fallback;
}

}  // namespace

TemplateHosts template_hosts(const config::Env& env) {
  TemplateHosts hosts;
  hosts.web_prefix = host_or(env, "BRIVEL_TEMPLATE_WEB_URL", kWebBase) + "/";
  hosts.raw_base = host_or(env, "BRIVEL_TEMPLATE_RAW_URL", kRawBase);
  hosts.archive_base = host_or(env, "BRIVEL_TEMPLATE_ARCHIVE_URL", kArchiveBase);
  return hosts;
}

std::string catalog_url(const TemplateHosts& hosts) {
  return hosts.raw_base + "/" + kCatalogOwner + "/" + kCatalogRepository + "/main/catalog.json";
}

}  // namespace brv::templates
