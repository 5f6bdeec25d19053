#pragma once

#include <string>
#include <string_view>

// The link to a data source shown after `databases attach`.
namespace brv::commands::workers {

// "<base_url>/ds/<data_source_id>", both inserted as given: no slash is
// added or removed and nothing is escaped.
std::string data_source_url(std::string_view base_url, std::string_view data_source_id);

}  // namespace brv::commands::workers
