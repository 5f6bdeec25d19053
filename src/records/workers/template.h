#pragma once

// Worker templates: the catalogue of the template repository (and its
// cached copy), and the service's answer when it builds a worker from a
// template. Which catalogue versions, kinds and statuses are usable is for
// the template code to decide; these records only carry the values.

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_fwd.h"

namespace brv::records {

// One template of the catalogue.
struct CookbookRecipe {
  std::string id;
  std::string path;  // the template's directory inside the repository
  std::string kind;  // any text
  std::string status;  // any text

  bool operator==(const CookbookRecipe&) const = default;
};
BRV_DECLARE_RECORD(CookbookRecipe);

// catalog.json, and the cached copy written in compact form.
struct CookbookCatalog {
  std::uint64_t version = 0;
  std::vector<CookbookRecipe> recipes;

  bool operator==(const CookbookCatalog&) const = default;
};
BRV_DECLARE_RECORD(CookbookCatalog);

struct TemplateWorkerResult {
  bool ok = false;
  std::string worker_id;

  bool operator==(const TemplateWorkerResult&) const = default;
};
BRV_DECLARE_RECORD(TemplateWorkerResult);

struct TemplateWorkerResponse {
  TemplateWorkerResult result;

  bool operator==(const TemplateWorkerResponse&) const = default;
};
BRV_DECLARE_RECORD(TemplateWorkerResponse);

}  // namespace brv::records
