/*
 * Builds a data source link by concatenation: the base URL, then "/ds/", then the ID. For example,
 * base "b" and ID "x" give "b/ds/x".
 */
#include "commands/workers/data_source_link.h"

namespace brv::commands::workers {

std::string data_source_url(std::string_view base_url, std::string_view data_source_id) {
  std::string url(base_url);
  url += "/ds/";
  url += data_source_id;
  return url;
}

}  // namespace brv::commands::workers
