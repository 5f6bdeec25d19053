/*
 * Tests DynamicLibrary::open and SymbolBinder. open loads a shared object by the soname in a
 * LibraryName and reports a failure as a LibraryError that names the Debian package to install.
 * SymbolBinder fills a table of typed function pointers from the library and hands the table back
 * only when every name was found. A comma-separated refusal list, given to open or checked by
 * refusal(), stops a library from loading.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brv::platform {
namespace {

// zlib is on every Debian system; its C interface stands in for any library.
constexpr LibraryName kZlib{"libz.so.1", "zlib1g"};
// No system has this soname or package, so opening fails with the loader's own reason.
constexpr LibraryName kMissing{"libbrv-no-such-library.so.7", "brv-no-such-package"};

// SymbolBinder sets these function pointers by name; each one starts as nullptr.
struct Zlib {
  const char* (*version)() = nullptr;
  unsigned long (*crc32)(unsigned long, const unsigned char*, unsigned) = nullptr;
};

TEST(DynamicLibraryTest, BindsATableOfTypedFunctions) {
  auto library = DynamicLibrary::open(kZlib);
  ASSERT_TRUE(library) << library.error().text();
  Zlib table;
  SymbolBinder bind(*library);
  bind(table.version, "zlibVersion");
  bind(table.crc32, "crc32");
  auto loaded = bind.finish(table);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(std::strncmp(loaded->version(), "1.", 2), 0);
  const unsigned char text[] = "123456789";
  EXPECT_EQ(loaded->crc32(0, text, 9), 0xCBF43926ul);  // the CRC-32 check value
}

TEST(DynamicLibraryTest, AMissingFunctionIsNamed) {
  auto library = DynamicLibrary::open(kZlib);
  ASSERT_TRUE(library);
  Zlib table;
  SymbolBinder bind(*library);
  bind(table.version, "zlibVersion");
  bind(table.crc32, "brv_no_such_function");
  // A second missing name is bound as well, yet the error names only the first one,
  // brv_no_such_function.
  bind(table.version, "brv_second_missing_function");
  auto loaded = bind.finish(table);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text(), "libz.so.1 could not be loaded: the function brv_no_such_function is missing");
  EXPECT_EQ(loaded.error().hint(), "Install the Debian package zlib1g.");
}

TEST(DynamicLibraryTest, AMissingLibraryNamesItsPackage) {
  auto library = DynamicLibrary::open(kMissing);
  ASSERT_FALSE(library);
  const LibraryError& error = library.error();
  EXPECT_EQ(error.soname, "libbrv-no-such-library.so.7");
  EXPECT_EQ(error.text().rfind("libbrv-no-such-library.so.7 could not be loaded: ", 0), 0u) << error.text();
  EXPECT_NE(error.reason.find("cannot open shared object file"), std::string::npos) << error.reason;
  EXPECT_EQ(error.hint(), "Install the Debian package brv-no-such-package.");
  // source() joins the text and the hint with ". ", so one message carries both.
  EXPECT_EQ(error.source()->text(), error.text() + ". " + error.hint());
}

TEST(DynamicLibraryTest, RefusalsByStemOrSoname) {
  struct Case {
    const char* refused;
    bool refuses_zlib;
  };
  // After the list is split at commas and spaces are trimmed, an entry refuses zlib only when it
  // equals the stem libz or the full soname libz.so.1. libzip, libz.so and libz.so.2 match
  // neither, and empty entries match nothing.
  const Case cases[] = {
      {"", false},
      {"libz", true},
      {"libz.so.1", true},
      {"libcurl,libz", true},
      {" libcurl , libz ", true},
      {"libz.so.2", false},
      {"libzip", false},
      {"libz.so", false},
      {",,", false},
      {"z", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(kZlib, c.refused).has_value(), c.refuses_zlib) << '"' << c.refused << '"';
  }
  auto refused = DynamicLibrary::open(kZlib, "libcurl,libz");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "libz.so.1 could not be loaded: refused by BRV_TEST_REFUSE_LIBRARIES");
}

TEST(DynamicLibraryTest, HandlesMoveAndTheLibraryStaysLoaded) {
  auto first = DynamicLibrary::open(kZlib);
  ASSERT_TRUE(first);
  DynamicLibrary moved = std::move(first).value();
  void* address = moved.find("zlibVersion");
  ASSERT_NE(address, nullptr);
  {
    auto again = DynamicLibrary::open(kZlib);
    ASSERT_TRUE(again);
    // Opening the same soname again gives the same address, and closing that second handle at the
    // end of the block leaves the moved handle's symbols usable.
    EXPECT_EQ(again->find("zlibVersion"), address);
  }
  EXPECT_EQ(moved.find("zlibVersion"), address);
  EXPECT_EQ(moved.find("brv_no_such_function"), nullptr);
}

}  // namespace
}  // namespace brv::platform
