/*
 * Checks cut_toast_text, which fits a toast's text into a number of columns and marks a cut with
 * an ellipsis, and toast_icon's prefix for each status kind.
 */
#include "workers_ui/ui/toast.h"

#include <gtest/gtest.h>

namespace brv::workers_ui::ui {
namespace {

TEST(ToastTest, CutsAtCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string cut;
  };
  // The ellipsis is added past the column budget: "Saved" at 4 gives "Save…". Wide characters take
  // two columns, so at 3 only one fits.
  const Case cases[] = {
      {"Saved", 5, "Saved"},
      {"Saved", 4, "Save\u2026"},
      {"Saved", 0, "\u2026"},
      {"", 0, ""},
      {"\u00e4\u00e4\u00e4", 2, "\u00e4\u00e4\u2026"},      // two-byte characters stay whole
      {"\u6f22\u5b57\u6f22", 3, "\u6f22\u2026"},            // a wide character that does not fit is left out
      {"\u6f22\u5b57\u6f22", 4, "\u6f22\u5b57\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cut_toast_text(c.text, c.columns), c.cut);
  }
}

TEST(ToastTest, IconsByKind) {
  EXPECT_EQ(toast_icon(app::StatusKind::Success), "\u2713 ");
  EXPECT_EQ(toast_icon(app::StatusKind::Warning), "\u26a0 ");
  // Warning and Error share the same icon.
  EXPECT_EQ(toast_icon(app::StatusKind::Error), "\u26a0 ");
}

}  // namespace
}  // namespace brv::workers_ui::ui
