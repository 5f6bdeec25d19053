#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a pasted ID or link names: the page of the link, and the page, view or
// block it points into.
namespace brv::ids {

struct IdReference {
  std::string id;                            // canonical, by the link rule
  std::optional<std::string> peek_page_id;   // canonical, from the first valid `p` query parameter
  std::optional<std::string> view_id;        // canonical, from the first valid `v` query parameter
  std::optional<std::string> block_id;       // canonical, from the fragment
  bool bare = false;                         // the text is not an absolute URL
  bool data_source = false;                  // path begins with "/ds/", or the query has a `v` parameter

  bool operator==(const IdReference&) const = default;
};

// The reference held by `text`, or none when the link rule finds no ID in it.
std::optional<IdReference> analyse_id_reference(std::string_view text);

enum class TargetKind {
  UrlPage = 0,        // the link's own page
  UrlAnchor = 1,      // a block or page named inside the link (fragment or `p` parameter)
  UrlDataSource = 2,  // a link to a data source or database view
  Bare = 3,           // a bare ID, kind unknown
};

// The value of a page-or-block target option.
struct TargetRef {
  std::string id;  // canonical
  bool bare = false;
  TargetKind kind = TargetKind::Bare;

  bool operator==(const TargetRef&) const = default;
};

// The target a reference names: the fragment's block, else the peeked page,
// else the link's own ID.
TargetRef target_from_reference(const IdReference& reference);

}  // namespace brv::ids
