/*
 * Turns pasted text into an IdReference and chooses the target it names. The ID always comes from
 * parse_id_from_text. The text is then read as a URL only to collect its fragment block, its
 * data-source path and its `v` and `p` query parameters. Text that is no absolute URL is marked
 * bare.
 */
#include "ids/id_reference.h"

#include "ids/id_text.h"
#include "ids/link_url.h"

namespace brv::ids {

std::optional<IdReference> analyse_id_reference(std::string_view text) {
  std::optional<std::string> id = parse_id_from_text(text);
  if (!id) return std::nullopt;

  IdReference reference;
  reference.id = std::move(*id);
  const std::optional<LinkUrl> url = parse_link_url(trim_white_space(text));
  if (!url) {
    reference.bare = true;
    return reference;
  }

  // An invalid fragment leaves block_id empty rather than refusing the whole reference.
  if (url->fragment) reference.block_id = check_uuid(*url->fragment);
  reference.data_source = url->path.rfind("/ds/", 0) == 0;
  if (url->query) {
    for (const auto& [name, value] : parse_form_query(*url->query)) {
      if (name == "v") {
        reference.data_source = true;
        // Any `v` parameter marks a data source, even when its value is no UUID; only the first
        // valid value is kept as view_id.
        if (!reference.view_id) reference.view_id = check_uuid(value);
      } else if (name == "p") {
        if (!reference.peek_page_id) reference.peek_page_id = check_uuid(value);
      }
    }
  }
  return reference;
}

TargetRef target_from_reference(const IdReference& reference) {
  if (reference.bare) return {reference.id, true, TargetKind::Bare};
  if (reference.block_id) return {*reference.block_id, false, TargetKind::UrlAnchor};
  if (reference.peek_page_id) return {*reference.peek_page_id, false, TargetKind::UrlAnchor};
  return {reference.id, false, reference.data_source ? TargetKind::UrlDataSource : TargetKind::UrlPage};
}

}  // namespace brv::ids
