// Runs the completion payload reader (BRV_COMPLETE_PAYLOAD) over arbitrary
// values, and answers them against a small command tree whose completers
// hand back the typed words (as the real ones may, from caches or the
// server):
//  - base64 is read only in its one canonical form: what decodes encodes
//    back to the same text, and any bytes encoded decode back;
//  - a request is taken only as a JSON object of version 1 whose `args` are
//    the words handed on, at least one;
//  - every answer line is one candidate: its value valid UTF-8 without a
//    line break or tab, its help free of control characters and escapes.
//
// The first input byte chooses the variant: even, the rest is the
// variable's value as it is; odd, the rest is the payload's bytes, encoded
// here first.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command.h"
#include "completions/completion_payload.h"
#include "completions/request_answers.h"
#include "completions/request_context.h"
#include "config/env.h"
#include "text/utf8.h"

namespace {

namespace cli = brv::cli;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

std::string base64_of(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back(i + 2 < bytes.size() ? kAlphabet[group & 63] : '=');
  }
  return out;
}

// Candidates made of what was typed: the word under the cursor and the
// words before it, as values and as help.
std::vector<cli::Candidate> echo_words(std::string_view current) {
  std::vector<cli::Candidate> out;
  out.push_back({std::string(current) + "-a", std::string(current)});
  for (const std::string& word : brv::completions::completion_context_words()) {
    out.push_back({word, "help: " + word + "\nsecond line"});
  }
  return out;
}

cli::Command fuzz_tree() {
  return cli::Command("brv")
      .arg(cli::Arg::option("env").global().possible_values({"local", "dev", "prod"}).help("Env"))
      .subcommand(cli::Command("pages")
                      .about("Pages")
                      .subcommand(cli::Command("get")
                                      .about("Get a page")
                                      .arg(cli::Arg::positional("page_id").completer(&echo_words).help("Page"))
                                      .arg(cli::Arg::flag("json").help("JSON")))
                      .subcommand(cli::Command("create")
                                      .alias("new")
                                      .arg(cli::Arg::option("parent").completer(&echo_words))
                                      .arg(cli::Arg::positional("title").multiple())))
      .subcommand(cli::Command("completions")
                      .arg(cli::Arg::positional("shell").possible_values({"bash", "zsh", "fish"})));
}

void check_base64(std::string_view text) {
  if (std::optional<std::string> bytes = brv::completions::decode_padded_base64(text)) {
    if (base64_of(*bytes) != text) fail("base64 read in a form other than the canonical one", text);
  }
  if (brv::completions::decode_padded_base64(base64_of(text)) != std::string(text)) {
    fail("encoded bytes do not decode back", text);
  }
}

void check_request(std::string_view value, std::string_view payload) {
  const std::optional<std::vector<std::string>> words = brv::completions::completion_request_words(value);
  if (!words) return;
  const nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
  if (!parsed.is_object() || parsed.value("version", nlohmann::json()) != 1) fail("a request not of version 1", payload);
  const nlohmann::json& args = parsed["args"];
  if (!args.is_array() || args.empty() || args.size() != words->size()) fail("other words than the args", payload);
  for (std::size_t i = 0; i < words->size(); ++i) {
    if (!args[i].is_string() || args[i].get<std::string>() != (*words)[i]) fail("other words than the args", payload);
  }
}

void check_line(std::string_view line) {
  const std::size_t tab = line.find('\t');
  const std::string_view value = line.substr(0, tab);
  if (!brv::text::is_valid_utf8(value) || value.find('\r') != std::string_view::npos) {
    fail("a candidate value that is not one clean line", line);
  }
  if (tab == std::string_view::npos) return;
  const std::string_view help = line.substr(tab + 1);
  for (std::size_t i = 0; i < help.size(); ++i) {
    const auto c = static_cast<unsigned char>(help[i]);
    const bool c1 = c == 0xC2 && i + 1 < help.size() && static_cast<unsigned char>(help[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(help[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) fail("a candidate help with a control character", line);
  }
}

void check_answer(std::string_view value) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) abort();
  const brv::config::MapEnv env;
  brv::completions::answer_payload_request(value, fuzz_tree, env, out);
  std::fflush(out);
  std::string answer(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  if (std::fread(answer.data(), 1, answer.size(), out) != answer.size()) abort();
  std::fclose(out);
  if (!answer.empty() && answer.back() != '\n') fail("an answer not ending in a line feed", answer);
  std::string_view rest = answer;
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    check_line(rest.substr(0, lf));
    rest.remove_prefix(lf + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_base64(rest);
  if (data[0] % 2 == 0) {
    const std::optional<std::string> payload = brv::completions::decode_padded_base64(rest);
    if (payload) check_request(rest, *payload);
    check_answer(rest);
  } else {
    const std::string value = base64_of(rest);
    check_request(value, rest);
    check_answer(value);
  }
  return 0;
}
