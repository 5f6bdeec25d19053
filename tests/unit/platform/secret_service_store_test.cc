#include "platform/secret_service_store.h"

#include <gtest/gtest.h>

#include <functional>

namespace brv::platform {
namespace {

// A machine without libsecret or GLib has no credential store: every
// operation fails as an entry that cannot be opened, naming the library and
// its package as the cause, and nothing is loaded.
TEST(SecretServiceStoreTest, WithoutTheLibrariesNoEntryCanBeOpened) {
  struct Case {
    const char* refused;
    const char* cause;
  };
  const Case cases[] = {
      {"libsecret-1",
       "libsecret-1.so.0 could not be loaded: refused by BRV_TEST_REFUSE_LIBRARIES. "
       "Install the Debian package libsecret-1-0."},
      {"libglib-2.0.so.0",
       "libglib-2.0.so.0 could not be loaded: refused by BRV_TEST_REFUSE_LIBRARIES. "
       "Install the Debian package libglib2.0-0."},
  };
  for (const Case& c : cases) {
    SecretServiceStore store(c.refused);
    const std::function<Status()> operations[] = {
        [&] {
          auto loaded = store.load_token("ws-1");
          return loaded ? Status() : Status(loaded.error());
        },
        [&] { return store.store_token("ws-1", "token"); },
        [&] { return store.delete_token("ws-1"); },
    };
    for (const auto& operation : operations) {
      const Status status = operation();
      ASSERT_FALSE(status) << c.refused;
      EXPECT_TRUE(status.error().is(CliError::Kind::Keychain));
      EXPECT_EQ(status.error().message(), "Failed to create keychain entry");
      ASSERT_NE(status.error().source(), nullptr);
      EXPECT_EQ(status.error().source()->text(), c.cause);
    }
  }
}

}  // namespace
}  // namespace brv::platform
