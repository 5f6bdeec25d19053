#pragma once

#include <string>

#include "config/env.h"

// Where templates come from: the web, raw-file and archive hosts of the
// source-hosting service, and the owner of the template catalogue. Tests
// point the hosts elsewhere through BRIVEL_TEMPLATE_WEB_URL (the web prefix
// without its final "/"), BRIVEL_TEMPLATE_RAW_URL and
// BRIVEL_TEMPLATE_ARCHIVE_URL; these stay out of every help text.
namespace brv::templates {

inline constexpr char kCatalogOwner[] = "brivel";
inline constexpr char kCatalogRepository[] = "brivel-cookbook";

struct TemplateHosts {
  // The https scheme, the web host and one "/": every accepted repository
  // URL begins with exactly these characters.
  std::string web_prefix;
  // The raw-file host base, without a final "/".
  std::string raw_base;
  // The archive host base, without a final "/"; used for ref look-ups.
  std::string archive_base;
};

TemplateHosts template_hosts(const config::Env& env);

// The raw-file URL of the catalogue on the branch "main".
std::string catalog_url(const TemplateHosts& hosts);

}  // namespace brv::templates
