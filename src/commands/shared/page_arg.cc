/*
 * Turns a `--parent` value into a page ID: analyse_id_reference reads an ID or a link, and a
 * failed read gives the refusal that quotes the value as typed.
 */
#include "commands/shared/page_arg.h"

#include <optional>

#include "commands/shared/value_adapters.h"
#include "ids/id_reference.h"

namespace brv::commands::shared {

ids::ParsedArg<std::string> parse_page_arg(std::string_view value) {
  std::optional<ids::IdReference> reference = ids::analyse_id_reference(value);
  if (!reference) {
    return ids::refuse_arg<std::string>("Invalid page `" + std::string(value) +
                                               "`. Expected a Brivel page ID or a link to a Brivel page.");
  }
  // A reference with peek_page_id set resolves to that page and not to the link's own ID; the
  // chosen string is moved out of the reference.
  if (reference->peek_page_id) return ids::ParsedArg<std::string>(std::move(*reference->peek_page_id));
  return ids::ParsedArg<std::string>(std::move(reference->id));
}

cli::ValueParser page_value_parser() { return as_value_parser(&parse_page_arg); }

}  // namespace brv::commands::shared
