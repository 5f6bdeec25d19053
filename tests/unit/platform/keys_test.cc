/*
 * Tests decode_key and KeyReader. decode_key turns the front of a byte buffer into one Key and
 * reports how many bytes it used. When its flag says the input may still grow, it returns nothing
 * for an incomplete prefix. KeyReader reads a file descriptor and passes the bytes to decode_key.
 * It ends with Eof, gives a lone Esc as Esc once its timeout passes, joins a sequence split across
 * writes and reports a read error.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace brv::platform {
namespace {

// One row of the table: input bytes, the expected code and byte count, and the Key fields. The
// defaults mean no character, no modifiers and function 0.
struct DecodeCase {
  std::string bytes;
  KeyCode code;
  std::size_t used;
  char32_t ch = 0;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  int function = 0;
};

TEST(DecodeKeyTest, Table) {
  const std::vector<DecodeCase> cases = {
      {"a", KeyCode::Char, 1, U'a'},
      {"Zrest", KeyCode::Char, 1, U'Z'},
      {"\r", KeyCode::Enter, 1},
      {"\n", KeyCode::Enter, 1},
      {"\x7f", KeyCode::Backspace, 1},
      {"\x08", KeyCode::Backspace, 1},
      {"\t", KeyCode::Tab, 1},
      {"\x03", KeyCode::Char, 1, U'c', true},
      {"\x04", KeyCode::Char, 1, U'd', true},
      {"\x1b[A", KeyCode::Up, 3},
      {"\x1b[B", KeyCode::Down, 3},
      {"\x1b[C", KeyCode::Right, 3},
      {"\x1b[D", KeyCode::Left, 3},
      {"\x1bOA", KeyCode::Up, 3},
      {"\x1bOB", KeyCode::Down, 3},
      {"\x1b[H", KeyCode::Home, 3},
      {"\x1b[F", KeyCode::End, 3},
      {"\x1b[1~", KeyCode::Home, 4},
      {"\x1b[4~", KeyCode::End, 4},
      {"\x1b[3~", KeyCode::Delete, 4},
      {"\x1b[2~", KeyCode::Insert, 4},
      {"\x1b[5~", KeyCode::PageUp, 4},
      {"\x1b[6~", KeyCode::PageDown, 4},
      {"\x1b[Z", KeyCode::BackTab, 3, 0, false, false, true},
      {"\x1bOP", KeyCode::Function, 3, 0, false, false, false, 1},
      {"\x1b[15~", KeyCode::Function, 5, 0, false, false, false, 5},
      {"\x1b[24~", KeyCode::Function, 5, 0, false, false, false, 12},
      {"\x1b[1;5A", KeyCode::Up, 6, 0, true},
      {"\x1b[1;3B", KeyCode::Down, 6, 0, false, true},
      {"\x1b[1;2C", KeyCode::Right, 6, 0, false, false, true},
      {"\x1bx", KeyCode::Char, 2, U'x', false, true},
      {"\xc3\xa9", KeyCode::Char, 2, U'é'},
      {"\xe2\x9d\xaf", KeyCode::Char, 3, U'❯'},
      {"\xf0\x9f\x98\x80", KeyCode::Char, 4, U'😀'},
      {"\xff", KeyCode::Unknown, 1},
      {"\xc3(", KeyCode::Unknown, 1},
      {"\xc0\x80", KeyCode::Unknown, 2},          // overlong
      {"\xed\xa0\x80", KeyCode::Unknown, 3},      // surrogate
      {"\x1b[200~", KeyCode::Unknown, 6},
      {"\x1b[<0;1;1M", KeyCode::Unknown, 9},
  };
  for (const auto& c : cases) {
    // false says more bytes may follow. Every row here is a whole key, so each one must decode
    // anyway, and only its first key counts: "Zrest" uses one byte.
    auto decoded = decode_key(c.bytes, false);
    ASSERT_TRUE(decoded.has_value()) << ::testing::PrintToString(c.bytes);
    const Key& k = decoded->first;
    EXPECT_EQ(k.code, c.code) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded->second, c.used) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(k.ch, c.ch) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(k.ctrl, c.ctrl) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(k.alt, c.alt) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(k.shift, c.shift) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(k.function, c.function) << ::testing::PrintToString(c.bytes);
  }
}

TEST(DecodeKeyTest, PrefixesWaitUnlessComplete) {
  for (std::string prefix : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\xe2\x9d"}) {
    EXPECT_FALSE(decode_key(prefix, false).has_value()) << ::testing::PrintToString(prefix);
    auto final = decode_key(prefix, true);
    ASSERT_TRUE(final.has_value());
    // With the input marked final, a bare Esc becomes the Esc key and every other cut-off prefix
    // becomes Unknown. Either way the key uses all of the prefix's bytes.
    EXPECT_EQ(final->first.code, prefix == "\x1b" ? KeyCode::Esc : KeyCode::Unknown);
    EXPECT_EQ(final->second, prefix.size());
  }
}

TEST(DecodeKeyTest, CharacterTextAndHelpers) {
  auto k = decode_key("\xc3\xa9", true)->first;
  EXPECT_EQ(k.text, "\xc3\xa9");
  EXPECT_TRUE(k.is_printable());
  // Byte 0x03 decodes to 'c' with ctrl set, so is_ctrl('c') matches it and is_printable rejects
  // it. A plain 'c' has no ctrl.
  EXPECT_TRUE(decode_key("\x03", true)->first.is_ctrl('c'));
  EXPECT_FALSE(decode_key("\x03", true)->first.is_printable());
  EXPECT_FALSE(decode_key("c", true)->first.is_ctrl('c'));
}

class KeyReaderTest : public ::testing::Test {
protected:
  // Each test gets a fresh pipe: fds_[0] is the read end given to KeyReader, and fds_[1] is the
  // write end that send uses.
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    ::close(fds_[0]);
    // A test that closes the write end early sets fds_[1] to -1, so it is not closed a second
    // time.
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  void send(std::string_view bytes) { ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  int fds_[2];
};

TEST_F(KeyReaderTest, ReadsKeysInOrderThenEof) {
  // The trailing Esc has nothing after it, so only the end of input lets it decode as Esc.
  send("a\x1b[B\r\xe2\x9d\xaf\x1b");
  ::close(fds_[1]);
  fds_[1] = -1;
  KeyReader reader(fds_[0]);
  std::vector<KeyCode> codes;
  for (;;) {
    auto key = reader.read_key();
    ASSERT_TRUE(key);
    codes.push_back(key->code);
    if (key->code == KeyCode::Eof) break;
  }
  EXPECT_EQ(codes, (std::vector<KeyCode>{KeyCode::Char, KeyCode::Down, KeyCode::Enter, KeyCode::Char, KeyCode::Esc,
                                         KeyCode::Eof}));
}

TEST_F(KeyReaderTest, LoneEscapeIsReportedAfterTheTimeout) {
  send("\x1b");
  // No byte follows within 20 ms, so the waiting Esc is given as Esc.
  KeyReader reader(fds_[0], std::chrono::milliseconds(20));
  auto key = reader.read_key();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, KeyCode::Esc);
}

TEST_F(KeyReaderTest, SequenceSplitAcrossWritesIsOneKey) {
  send("\x1b[");
  std::thread later([&] {
    // The rest of the sequence arrives after 5 ms, well inside the reader's 500 ms wait, so the
    // prefix is held until it comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    send("A");
  });
  KeyReader reader(fds_[0], std::chrono::milliseconds(500));
  auto key = reader.read_key();
  later.join();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, KeyCode::Up);
}

TEST_F(KeyReaderTest, ReadErrorIsReported) {
  KeyReader reader(fds_[1]);  // the write end cannot be read
  auto key = reader.read_key();
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message(), "Failed to read from the terminal");
}

}  // namespace
}  // namespace brv::platform
