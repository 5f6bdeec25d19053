// The validation pass's unique-key check wherever the keys are kept: in
// memory, spilled to the temporary file part of the way, or from the first
// key on, and with hashes that collide on purpose. The first error in the
// file's order, or the count, must be the same every way.

#include "commands/ravo/rows_import/validate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_stream.h"
#include "unit/commands/ravo/rows_import/schema_column.h"
#include "support/temp_dir.h"

namespace brv::commands::ravo::rows_import::validate_test {
namespace {

using records::ColumnType;
using records::SchemaColumn;

SchemaColumn column(std::string name, ColumnType type) { return test_schema_column(std::move(name), type); }

// Every key in one bucket of the file, so its chunks fill and are read
// back; the key "k<n>" shares its hash with "k<n + 1000>" without being the
// same key.
KeyHash colliding_hash(std::string_view key_text) {
  std::uint64_t n = 0;
  for (const char c : key_text) {
    if (c >= '0' && c <= '9') n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return KeyHash{0, ((n % 1000 + 1) * 0x9E3779B97F4A7C15ull) << 8};
}

// The rows "k<first>,<first>" up to before "k<end>".
std::string key_rows(int first, int end) {
  std::string text;
  for (int i = first; i < end; ++i) text += "k" + std::to_string(i) + "," + std::to_string(i) + "\n";
  return text;
}

class ValidateImportRowsTest : public ::testing::Test {
protected:
  // "<count>" or the error's message.
  std::string validate(const std::string& csv, const KeyStore& keys) {
    const std::string text = "code,qty\n" + csv;
    auto open = [&] { return csv::CsvReader(std::make_unique<platform::TextSource>(text)); };
    Result<std::uint64_t> count = validate_import_rows("t1", open, mapped_, text.size(), keys);
    return count ? std::to_string(*count) : count.error().message();
  }

  KeyStore store(std::size_t memory_keys, std::size_t table_keys, KeyHash (*hash)(std::string_view)) const {
    KeyStore keys;
    keys.temp_dir = dir_.path();
    keys.memory_keys = memory_keys;
    keys.table_keys = table_keys;
    keys.hash = hash;
    return keys;
  }

  brv::testing::TempDir dir_;
  std::vector<SchemaColumn> schema_{column("code", ColumnType::Text), column("qty", ColumnType::Number)};
  std::vector<MappedColumn> mapped_{{std::nullopt, &schema_[0], 0, true}, {std::nullopt, &schema_[1], 1, false}};
};

TEST_F(ValidateImportRowsTest, SpilledKeysGiveTheFirstErrorInFileOrder) {
  struct Case {
    std::string csv;
    std::string expected;  // the count, or the start of the error message
  };
  // 600 distinct keys first: past the spill point, and over two chunks of
  // the one bucket that the colliding hashes share.
  const std::string distinct = key_rows(0, 600);
  const std::vector<Case> cases = {
      {distinct + "k1005,1\n", "601"},
      {distinct + "k1,1\n", "CSV row 602 duplicates an earlier unique key."},
      {distinct + "k1005,1\nk300,1\n", "CSV row 603 duplicates an earlier unique key."},
      {distinct + "k1000,1\nk1000,2\n", "CSV row 603 duplicates an earlier unique key."},
      // The earlier of two repeats, wherever their buckets are.
      {distinct + "k20,1\nk3,1\n", "CSV row 602 duplicates an earlier unique key."},
      // A repeat before another error is reported first; one after it never.
      {distinct + "k7,1\nk900,x\n", "CSV row 602 duplicates an earlier unique key."},
      {distinct + "k7,1\nk900\n", "CSV row 602 duplicates an earlier unique key."},
      {distinct + "k600,1\nk900,x\nk7,1\n", "CSV row 603, column qty: "},
      {distinct + "k600\nk7,1\n", "Failed to parse CSV row 602"},
      // A record whose cell is refused never has its key looked at.
      {distinct + "k7,x\n", "CSV row 602, column qty: "},
      {key_rows(0, 3) + "k1,1\n" + distinct, "CSV row 5 duplicates an earlier unique key."},
  };
  // In memory only; spilled after 100 keys; spilled from the start; and
  // with a bucket looked through in parts of about 50 keys.
  const std::size_t kDefault = SpilledKeyHashes::kTableKeys;
  const std::pair<std::size_t, std::size_t> stores[] = {{std::size_t{1} << 20, kDefault}, {100, kDefault},
                                                        {0, kDefault}, {0, 50}};
  for (const auto& [memory_keys, table_keys] : stores) {
    for (KeyHash (*hash)(std::string_view) : {hash_key_text, colliding_hash}) {
      const KeyStore keys = store(memory_keys, table_keys, hash);
      for (const Case& c : cases) {
        const std::string got = validate(c.csv, keys);
        EXPECT_EQ(got.rfind(c.expected, 0), 0u)
            << got << " (expected " << c.expected << ", memory_keys " << memory_keys << ", table_keys "
            << table_keys << ", colliding " << (hash == colliding_hash) << ", case "
            << c.csv.substr(distinct.size()) << ")";
      }
    }
  }
}

// The keys spill exactly once the store's count is held in memory: only
// then is the temporary file made (here in a directory that is missing).
TEST_F(ValidateImportRowsTest, KeysSpillOncePastTheMemoryCount) {
  KeyStore keys = store(3, SpilledKeyHashes::kTableKeys, hash_key_text);
  keys.temp_dir = dir_ / "missing";
  EXPECT_EQ(validate(key_rows(0, 3), keys), "3");
  EXPECT_EQ(validate(key_rows(0, 4), keys), "Failed to create a temporary unique-key file");
  // A repeat found in memory is reported at once, before anything spills.
  EXPECT_EQ(validate("k0,0\nk0,1\n" + key_rows(1, 10), keys), "CSV row 3 duplicates an earlier unique key.");
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import::validate_test
