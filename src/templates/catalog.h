#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/arg.h"
#include "config/env.h"
#include "error/result.h"
#include "records/workers/template.h"
#include "templates/template_source.h"

// The template catalogue of the cookbook repository: the recipe look-up,
// its cache file and the completion candidates taken from that cache (the
// download is the new-project step's, commands/shared/new_project).
namespace brv::templates {

// The source of the usable worker template `id` of the catalogue, at "main".
Result<TemplateSource> find_cookbook_recipe(const records::CookbookCatalog& catalog, std::string_view id,
                                            std::string_view web_prefix);

// <cache dir>/workers/cookbook-catalog.json; none when there is no cache dir.
std::optional<std::filesystem::path> cookbook_catalog_cache_path(const config::Env& env);
// The cached catalogue; none when missing, unreadable or not a catalogue.
std::optional<records::CookbookCatalog> read_cached_cookbook_catalog(const config::Env& env);
// Writes the catalogue compactly (through a temporary file and a rename);
// every failure is silent.
void write_cached_cookbook_catalog(const std::optional<std::filesystem::path>& path,
                                   const records::CookbookCatalog& catalog);

// Ready worker templates ("worker-" kinds) of the cached catalogue whose ID
// begins with `current`; nothing while a URL is typed.
std::vector<cli::Candidate> complete_worker_template_ids(std::string_view current, const config::Env& env);
// Ready custom-block templates (kind "worker-custom-block").
std::vector<cli::Candidate> complete_custom_block_template_ids(std::string_view current, const config::Env& env);

}  // namespace brv::templates
