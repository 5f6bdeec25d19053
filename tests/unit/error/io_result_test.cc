// The result type of file, stream and library operations: success is `{}`,
// and a returned nullptr (once "no failure" for an error source) does not
// compile rather than turn into a failure with no source.
#include "error/io_result.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace brv {
namespace {

static_assert(!std::is_constructible_v<IoStatus, std::nullptr_t>);
static_assert(!std::is_constructible_v<IoResult<std::size_t>, std::nullptr_t>);
// A value type that takes nullptr keeps it as a value.
static_assert(std::is_constructible_v<Expected<const int*, error::SourcePtr>, std::nullptr_t>);

IoStatus failing() { return error::ErrorSource::make("disk full"); }

IoResult<std::size_t> counted(bool fail) {
  if (fail) return error::ErrorSource::from_errno(5);
  return std::size_t{3};
}

TEST(IoResultTest, CarriesTheValueOrTheSource) {
  const IoStatus ok = {};
  EXPECT_TRUE(ok);
  const IoStatus failed = failing();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error()->text(), "disk full");

  EXPECT_EQ(*counted(false), 3u);
  EXPECT_EQ(counted(true).error()->text(), "Input/output error (os error 5)");
}

}  // namespace
}  // namespace brv
