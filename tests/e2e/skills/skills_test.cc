// `brv skills create|download|upload` through the built program against the
// fake Brivel server: the requests sent, the files written, the archive
// uploaded and unpacked, and every refusal's exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>
#include <string>

#include "archive/zip_writer.h"
#include "platform/anonymous_file.h"
#include "platform/byte_stream.h"
#include "platform/spawn.h"
#include "platform/temp_directory.h"
#include "support/brv_runner.h"
#include "support/child_wait.h"
#include "support/fake_brivel.h"
#include "support/lock_rules.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"
#include "support/yaml11_reader.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// The database ID given to create. route_database answers it with a single data source,
// kSkillsDataSourceId.
const std::string kSkillsDatabase = "11111111-2222-3333-4444-555555555555";
const std::string kSkillsDataSourceId = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
// kSkillPageCompact holds the same 32 hex digits as kSkillPage without dashes. Tests pass it to
// check that brv accepts the compact form and still uses and records the dashed form.
const std::string kSkillPage = "01234567-89ab-cdef-0123-456789abcdef";
const std::string kSkillPageCompact = "0123456789abcdef0123456789abcdef";

// The skills data source: the ids of its Description and Files properties are the keys the created
// page's properties are expected under. Its title is what refusals would name.
const char* kSkillsDataSource = R"({"object":"data_source","title":[{"plain_text":"Team Skills"}],
  "properties":{"Name":{"id":"title","type":"title"},
    "Description":{"id":"brivel://skills/description_property","type":"rich_text"},
    "Files":{"id":"brivel://skills/files_property","type":"files"}}})";


class SkillsE2eTest : public ::testing::Test {
protected:
  // Sends both base URLs to the fake server and turns on the skills experiment. Any extra entries
  // are appended after the defaults. skill_archive finds the two base URL entries by name and
  // changes them.
  BrvRunOptions options(EnvOverrides extra = {}) const {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_TOKEN", "tok_skills"},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"BRIVEL_BASE_URL", server_.base_url()},
               {"BRIVEL_CLI_EXPERIMENTS", "skills"}};
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    return run;
  }

  // Writes only SKILL.md under the sandbox's work directory and returns that directory. Runs name
  // it relative to the work directory, as "./my-skill" or "my-skill".
  fs::path make_skill(const std::string& dir_name, const std::string& skill_md) const {
    const fs::path dir = sandbox_.work() / dir_name;
    write_file(dir / "SKILL.md", skill_md);
    return dir;
  }

  // The database lookup lists one data source, and that data source answers with data_source_body.
  // Passing another body gives a database that is not a skills database, or one with no Files
  // property.
  void route_database(const std::string& data_source_body = kSkillsDataSource) {
    server_.route("GET", "/v1/databases/" + kSkillsDatabase,
                  FakeResponse::json(200, R"({"data_sources":[{"id":")" + kSkillsDataSourceId + R"(","name":"Skills"}]})"));
    server_.route("GET", "/v1/data_sources/" + kSkillsDataSourceId, FakeResponse::json(200, data_source_body));
  }

  // The upload goes through three steps, all on the id fu_1 that the first POST returns: create,
  // then send, then complete.
  void route_upload() {
    server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":"fu_1","status":"pending"})"));
    server_.route("POST", "/v1/file_uploads/fu_1/send", FakeResponse::json(200, R"({"id":"fu_1"})"));
    server_.route("POST", "/v1/file_uploads/fu_1/complete", FakeResponse::json(200, R"({"id":"fu_1"})"));
  }

  BrvSandbox sandbox_;
  FakeBrivel server_;
};

TEST_F(SkillsE2eTest, CreateUploadsTheArchiveMakesThePageAndLinksTheDirectory) {
  // The frontmatter holds a YAML comment line. After linking, that line must still be there byte
  // for byte.
  const std::string skill_md = "---\nname: my-skill\n# a comment\ndescription: Does things.\n---\n\n# My skill\n\nBody.\n";
  const fs::path dir = make_skill("my-skill", skill_md);
  write_file(dir / "a.txt", "alpha\n");
  write_file(dir / "docs" / "b.md", "# b\n");
  // A dotfile in the skill directory, expected to be left out of the uploaded archive.
  write_file(dir / ".env", "SECRET=1\n");
  route_database();
  route_upload();
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"object":"page","id":")" + kSkillPage + R"("})"));

  ProcessResult result = sandbox_.run({"skills", "create", kSkillsDatabase, "./my-skill", "--plain"}, options());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, kSkillPage + "\n");
  EXPECT_EQ(result.err, "");

  // requests_to matches the exact path: this list does not count the send and complete requests,
  // so it holds only the create request.
  const auto created = server_.requests_to("/v1/file_uploads");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].body,
            R"({"content_type":"application/zip","filename":"skill-files.zip","mode":"multi_part","number_of_parts":1})");
  const auto sends = server_.requests_to("/v1/file_uploads/fu_1/send");
  ASSERT_EQ(sends.size(), 1u);
  ASSERT_EQ(server_.requests_to("/v1/file_uploads/fu_1/complete").size(), 1u);
  std::string archive;
  // The send request is multipart. part_number must be 1, and the file part carries the zip's
  // bytes, which are kept for inspection.
  for (const LoggedPart& part : sends[0].parts) {
    if (part.name == "part_number") {
      EXPECT_EQ(part.content, "1");
    }
    if (part.name == "file") {
      EXPECT_EQ(part.file_name, "skill-files.zip");
      EXPECT_EQ(part.content_type, "application/zip");
      archive = part.content;
    }
  }
  ASSERT_FALSE(archive.empty());
  const fs::path zip_path = sandbox_.root() / "received.zip";
  write_file(zip_path, archive);
  // The zip checks only run where zipinfo is installed and succeeds. Otherwise they are skipped
  // without failing.
  ProcessResult info = run_process({"zipinfo", "-v", zip_path.string()});
  if (info.exit_code == 0) {
    const std::size_t a = info.out.find("a.txt");
    const std::size_t b = info.out.find("docs/b.md");
    EXPECT_NE(a, std::string::npos) << info.out;
    EXPECT_NE(b, std::string::npos) << info.out;
    EXPECT_LT(a, b);
    EXPECT_EQ(info.out.find(".env"), std::string::npos) << info.out;
    std::size_t deflated = 0, dated = 0, no_extra = 0;
    // 19 is the length of "compression method:". The comparison reads the first word after the
    // padding; for example, "compression method:      deflated" counts one.
    for (std::size_t at = 0; (at = info.out.find("compression method:", at)) != std::string::npos; ++at) {
      deflated += info.out.compare(info.out.find_first_not_of(' ', at + 19), 8, "deflated") == 0;
    }
    // Every entry carries the same fixed DOS date instead of the files' modification times.
    for (std::size_t at = 0; (at = info.out.find("1980 Jan 1 00:00:00", at)) != std::string::npos; ++at) ++dated;
    // 22 is the length of "length of extra field:", so an entry counts only if its value reads "0
    // bytes".
    for (std::size_t at = 0; (at = info.out.find("length of extra field:", at)) != std::string::npos; ++at) {
      no_extra += info.out.compare(info.out.find_first_not_of(' ', at + 22), 7, "0 bytes") == 0;
    }
    // Each count is 2, one for a.txt and one for docs/b.md. SKILL.md itself is not archived,
    // because its body becomes the page content.
    EXPECT_EQ(deflated, 2u) << info.out;
    EXPECT_EQ(dated, 2u) << info.out;
    EXPECT_EQ(no_extra, 2u) << info.out;
  }

  const auto pages = server_.requests_to("/v1/pages");
  ASSERT_EQ(pages.size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(pages[0].body);
  // The page content is the body after the frontmatter, without the blank line that followed the
  // closing "---".
  EXPECT_EQ(body["markdown"], "# My skill\n\nBody.\n");
  EXPECT_EQ(body["parent"], nlohmann::json({{"data_source_id", kSkillsDataSourceId}}));
  EXPECT_EQ(body["properties"]["brivel://skills/description_property"]["rich_text"][0]["text"]["content"],
            "Does things.");
  // The Files property refers to the upload by its id fu_1 and gives the archive's file name.
  EXPECT_EQ(body["properties"]["brivel://skills/files_property"]["files"][0],
            nlohmann::json::parse(R"({"type":"file_upload","file_upload":{"id":"fu_1"},"name":"skill-files.zip"})"));
  EXPECT_EQ(body["properties"]["title"]["title"][0]["text"]["content"], "my-skill");

  // Linked: one more frontmatter line, every other byte the same.
  EXPECT_EQ(read_file(dir / "SKILL.md"),
            "---\nname: my-skill\n# a comment\ndescription: Does things.\nbrivel_page_id: " + kSkillPage +
                "\n---\n\n# My skill\n\nBody.\n");

  // A second create stops before any request.
  server_.clear_log();
  // Without --plain this time. The refusal comes from the page ID already in SKILL.md, so even the
  // database lookup is never made.
  ProcessResult again = sandbox_.run({"skills", "create", kSkillsDatabase, "./my-skill"}, options());
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("error: SKILL.md is already linked to page `" + kSkillPage + "`.\n"), std::string::npos)
      << again.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

// A page ID a YAML reader would type otherwise is linked quoted: a YAML 1.1
// reader and brv itself read the same ID back.
TEST_F(SkillsE2eTest, CreateLinksAnUnusualPageIdSoThatEveryReaderReadsItBack) {
  route_database();
  // Under YAML 1.1, "true" and "no" read as booleans, "0x1F" as an integer and "2024-01-01" as a
  // date unless quoted. Each id is checked with both readers.
  for (const std::string page_id : {"true", "no", "0x1F", "2024-01-01", "x\xE2\x80\xA8y"}) {
    // SKILL.md is rewritten unlinked each time, because the previous iteration linked it.
    const fs::path dir = make_skill("my-skill", "---\nname: my-skill\ndescription: Does things.\n---\nBody.\n");
    // nlohmann::json builds the answer so that each id is escaped correctly inside the JSON
    // string.
    server_.route("POST", "/v1/pages", FakeResponse::json(200, nlohmann::json({{"id", page_id}}).dump()));
    ProcessResult result = sandbox_.run({"skills", "create", kSkillsDatabase, "./my-skill", "--plain"}, options());
    ASSERT_EQ(result.exit_code, 0) << page_id << "\n" << result.err;
    EXPECT_EQ(result.out, page_id + "\n");

    const std::string skill_md = read_file(dir / "SKILL.md");
    // The search starts at 3 to skip the opening "---". For "---\nname: a\n---\n" the closing
    // "\n---\n" starts at 11, and substr(4, 8) gives "name: a\n", the frontmatter with its last
    // newline.
    const std::size_t closing = skill_md.find("\n---\n", 3);
    ASSERT_NE(closing, std::string::npos) << skill_md;
    const Yaml11Reading yaml11 = read_yaml11(skill_md.substr(4, closing + 1 - 4));
    ASSERT_TRUE(yaml11.ok) << yaml11.error << "\n" << skill_md;
    EXPECT_EQ(yaml11.value["brivel_page_id"], page_id) << skill_md;

    // brv itself must read the recorded id back: a second create refuses and names that same id.
    ProcessResult again = sandbox_.run({"skills", "create", kSkillsDatabase, "./my-skill"}, options());
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.err.find("error: SKILL.md is already linked to page `" + page_id + "`.\n"), std::string::npos)
        << again.err;
  }
  // When the line cannot be recorded, the hint shows it as it must be written.
  const std::string unlinkable = "---\n{name: my-skill, description: Does things.}\n---\nBody.\n";
  const fs::path dir = make_skill("my-skill", unlinkable);
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"id":"true"})"));
  ProcessResult refused = sandbox_.run({"skills", "create", kSkillsDatabase, "./my-skill"}, options());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("  hint: Add `brivel_page_id: \"true\"` to the SKILL.md frontmatter manually"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(read_file(dir / "SKILL.md"), unlinkable);
}

// A valid SKILL.md whose frontmatter cannot take the link line: the page is
// made, but the run fails, names the page and leaves the file as it was, so
// no later run believes the directory is unlinked without being told.
TEST_F(SkillsE2eTest, CreateFailsWhenTheLinkWouldNotReadBack) {
  // Three frontmatters that are valid but cannot take the link line: a flow mapping, a
  // document-end marker "..." before the closing "---", and keys indented under the opening line.
  const std::string shapes[] = {
      "---\n{name: my-skill, description: Does things.}\n---\nBody.\n",
      "---\nname: my-skill\ndescription: Does things.\n...\n---\nBody.\n",
      "---\n  name: my-skill\n  description: Does things.\n---\nBody.\n",
  };
  route_database();
  route_upload();
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"object":"page","id":")" + kSkillPage + R"("})"));
  for (const std::string& skill_md : shapes) {
    const fs::path dir = make_skill("my-skill", skill_md);
    // The log is cleared for each shape, so exactly one page creation must show up for that run
    // alone.
    server_.clear_log();
    ProcessResult result = sandbox_.run({"skills", "create", kSkillsDatabase, "./my-skill"}, options());
    EXPECT_EQ(result.exit_code, 1) << skill_md;
    EXPECT_EQ(result.out, "");
    // The message is built with fs::path so the separator matches what brv prints. rfind(expected,
    // 0) == 0 checks that the error begins with it.
    const std::string expected = "error: Created skill page " + kSkillPage + ", but failed to update " +
                                 (fs::path("./my-skill") / "SKILL.md").string() + ": ";
    EXPECT_EQ(result.err.rfind(expected, 0), 0u) << result.err;
    // Here the id is written without quotes, unlike the "true" case, because it needs none.
    EXPECT_NE(result.err.find("  hint: Add `brivel_page_id: " + kSkillPage + "` to the SKILL.md frontmatter manually"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(server_.requests_to("/v1/pages").size(), 1u);
    EXPECT_EQ(read_file(dir / "SKILL.md"), skill_md);
  }
}

TEST_F(SkillsE2eTest, CreateRefusesOtherDatabasesAndSkipsFilesWithoutAFilesProperty) {
  make_skill("my-skill", "---\nname: my-skill\ndescription: d\n---\nbody\n");
  // A data source without the skills properties: create refuses, naming its title, and makes no
  // page.
  route_database(R"({"title":[{"plain_text":"Plain Notes"}],"properties":{"Name":{"id":"title","type":"title"}}})");
  ProcessResult refused = sandbox_.run({"skills", "create", kSkillsDatabase, "my-skill"}, options());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("error: `Plain Notes` is not a skills database.\n"), std::string::npos) << refused.err;
  EXPECT_EQ(server_.requests_to("/v1/pages").size(), 0u);

  const fs::path dir = sandbox_.work() / "my-skill";
  // Three files besides SKILL.md. The warning counts 3, so SKILL.md is not counted among the
  // skipped files.
  for (const char* name : {"a.txt", "b.txt", "sub/c.txt"}) write_file(dir / name, "x");
  // A data source with Description but no Files property: create goes on without uploading, and an
  // empty title array is accepted.
  route_database(R"({"title":[],"properties":{"Description":{"id":"brivel://skills/description_property","type":"rich_text"}}})");
  server_.route("POST", "/v1/pages", FakeResponse::json(200, R"({"id":")" + kSkillPage + R"("})"));
  ProcessResult created = sandbox_.run({"skills", "create", kSkillsDatabase, "my-skill", "--json"}, options());
  ASSERT_EQ(created.exit_code, 0) << created.err;
  // The only thing on stderr is the warning. With --json the created page's id comes on stdout.
  EXPECT_EQ(created.err, "warning: Skipping 3 file(s): the skills database has no files property.\n");
  EXPECT_EQ(nlohmann::json::parse(created.out)["id"], kSkillPage);
  EXPECT_EQ(server_.requests_to("/v1/file_uploads").size(), 0u);
  ASSERT_EQ(server_.requests_to("/v1/pages").size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(server_.requests_to("/v1/pages")[0].body);
  EXPECT_FALSE(body["properties"].contains("brivel://skills/files_property"));
}

class SkillsDownloadE2eTest : public SkillsE2eTest {
protected:
  // The page, its database and its content; `files` is the Files property's
  // list (by default notes.txt, skill-files.zip and an external link).
  void route_page(const std::string& markdown_body, const std::string& files = {}) {
    // The default list holds two stored files and one external link. Download skips the link with
    // a warning.
    const std::string listed =
        !files.empty() ? files
                       : stored_file("notes.txt") + "," + stored_file("skill-files.zip") +
                             R"(,{"type":"external","external":{"url":"https://example.com/x"},"name":"link.pdf"})";
    // The title "My Skill!" is expected to become the directory and frontmatter name "my-skill".
    // The description "Helps." becomes the frontmatter description.
    const std::string page = R"({"id":")" + kSkillPage + R"(","parent":{"data_source_id":")" + kSkillsDataSourceId +
                             R"("},"properties":{"Name":{"id":"title","type":"title","title":[{"plain_text":"My Skill!"}]},
        "Description":{"id":"d","type":"rich_text","rich_text":[{"plain_text":"Helps."}]},
        "Files":{"id":"f","type":"files","files":[)" + listed + "]}}}";
    server_.route("GET", "/v1/pages/" + kSkillPage, FakeResponse::json(200, page));
    server_.route("GET", "/v1/data_sources/" + kSkillsDataSourceId, FakeResponse::json(200, kSkillsDataSource));
    server_.route("GET", "/v1/pages/" + kSkillPage + "/markdown", FakeResponse::json(200, markdown_body));
  }

  // Another skill page, `page`, of the same database: titled `title`, with
  // no files and `markdown` for content.
  void route_other_page(const std::string& page, const std::string& title, const std::string& markdown) {
    // The title is passed through as given, so "Other Skill" should install as other-skill.
    const nlohmann::json body = {
        {"id", page},
        {"parent", {{"data_source_id", kSkillsDataSourceId}}},
        {"properties",
         {{"Name", {{"id", "title"}, {"type", "title"}, {"title", {{{"plain_text", title}}}}}},
          {"Description", {{"id", "d"}, {"type", "rich_text"}, {"rich_text", {{{"plain_text", "Other."}}}}}},
          {"Files", {{"id", "f"}, {"type", "files"}, {"files", nlohmann::json::array()}}}}}};
    server_.route("GET", "/v1/pages/" + page, FakeResponse::json(200, body.dump()));
    server_.route("GET", "/v1/pages/" + page + "/markdown",
                  FakeResponse::json(200, nlohmann::json({{"markdown", markdown}, {"truncated", false}}).dump()));
  }

  // One stored file of the Files property, served at /files/<name>.
  std::string stored_file(const std::string& name) const {
    // The URL points at the fake server's /files/<name>, so tests can route the file's bytes there
    // and inspect the headers brv sent when fetching it.
    return R"({"type":"file","file":{"url":")" + server_.url("/files/" + name) + R"("},"name":")" + name + R"("})";
  }

  // A zip holding docs/a.md (or the file `path`), made by a create run
  // against this server.
  std::string skill_archive(const fs::path& path = "docs/a.md") {
    // A separate sandbox and fake server, so the create run needed to make the zip leaves nothing
    // in server_'s log or in the test's work directory.
    BrvSandbox maker;
    write_file(maker.work() / "zipper" / "SKILL.md", "---\nname: zipper\ndescription: d\n---\nb\n");
    write_file(maker.work() / "zipper" / path, "# A\n");
    FakeBrivel side;
    // The database lookup fails with 404, and the same ID is answered as a data source. The create
    // run is expected to succeed along that path.
    side.route("GET", "/v1/databases/" + kSkillsDatabase, FakeResponse::json(404, R"({"message":"no"})"));
    side.route("GET", "/v1/data_sources/" + kSkillsDatabase, FakeResponse::json(200, kSkillsDataSource));
    side.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":"fu_1"})"));
    side.route("POST", "/v1/file_uploads/fu_1/send", FakeResponse::json(200, "{}"));
    side.route("POST", "/v1/file_uploads/fu_1/complete", FakeResponse::json(200, "{}"));
    side.route("POST", "/v1/pages", FakeResponse::json(200, R"({"id":")" + kSkillPage + R"("})"));
    BrvRunOptions run = options();
    // The options point both base URLs at server_, so here they are switched to the side server.
    for (auto& [name, value] : run.env) {
      if (name == "BRIVEL_API_BASE_URL" || name == "BRIVEL_BASE_URL") value = side.base_url();
    }
    ProcessResult made = maker.run({"skills", "create", kSkillsDatabase, "zipper"}, run);
    EXPECT_EQ(made.exit_code, 0) << made.err;
    const std::vector<LoggedRequest> sends = side.requests_to("/v1/file_uploads/fu_1/send");
    EXPECT_EQ(sends.size(), 1u);
    // On failure an empty string is returned; the EXPECTs above have already recorded why.
    if (sends.empty()) return {};
    for (const LoggedPart& part : sends[0].parts) {
      if (part.name == "file") return part.content;
    }
    return {};
  }

  // Runs `brv args` from the work directory through /bin/sh, which first
  // runs `setup` (a umask, a limit) and then becomes brv.
  ProcessResult run_after(const std::string& setup, const std::vector<std::string>& args) const {
    BrvRunOptions run = options();
    // With sh -c, the words after the script become $0 and $@. exec "$0" "$@" runs them unchanged,
    // and because exec replaces the shell, brv keeps the umask or limit that setup set.
    run.launcher = {"/bin/sh", "-c", setup + "; exec \"$0\" \"$@\""};
    return sandbox_.run(args, run);
  }

  // The paths below `dir`, relative to it and sorted.
  static std::vector<std::string> tree_entries(const fs::path& dir) {
    std::vector<std::string> names;
    // The list includes directories as well as files. For example, a docs/old.md file gives both
    // "docs" and "docs/old.md".
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      names.push_back(fs::relative(entry.path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Lists only the top level of work/out, hidden staging and backup directories included. The
  // directory must exist, because std::filesystem::directory_iterator throws otherwise.
  std::vector<std::string> work_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sandbox_.work() / "out")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SkillsDownloadE2eTest, DownloadWritesTheSkillDirectoryAndUploadPushesItBack) {
  route_page(R"({"markdown":"# My Skill\n\nSteps.\n","truncated":false})");
  server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
  // The archive comes from a real create run, so download unpacks exactly what create would have
  // uploaded.
  FakeResponse zip = FakeResponse::text(200, skill_archive());
  zip.content_type = "application/zip";
  server_.route("GET", "/files/skill-files.zip", zip);

  // The page is given in compact form, yet the recorded id below is dashed.
  ProcessResult result = sandbox_.run({"skills", "download", kSkillPageCompact, "out"}, options());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // Progress and warnings go to stderr and stdout stays empty. The external link is the only file
  // skipped.
  EXPECT_EQ(result.err,
            "warning: Skipping external file `link.pdf`: only files stored in Brivel are downloaded.\n"
            "✔ Downloaded skill to out/my-skill\n");
  const fs::path skill = sandbox_.work() / "out" / "my-skill";
  // SKILL.md is rebuilt from the page: its name from the title, its description from the property,
  // the dashed page id, then the markdown after a blank line.
  EXPECT_EQ(read_file(skill / "SKILL.md"), "---\nname: my-skill\ndescription: Helps.\nbrivel_page_id: " + kSkillPage +
                                               "\n---\n\n# My Skill\n\nSteps.\n");
  EXPECT_EQ(read_file(skill / "notes.txt"), "notes\n");
  // The zip attachment is unpacked into the skill directory, not saved as skill-files.zip.
  EXPECT_EQ(read_file(skill / "docs" / "a.md"), "# A\n");
  // Nothing but the installed skill is left in out: the staging directory is gone.
  EXPECT_EQ(work_entries(), std::vector<std::string>{"my-skill"});
  // Stored files are fetched with no token and no API version header, while every API call carries
  // the bearer token.
  for (const LoggedRequest& request : server_.requests()) {
    if (request.path.rfind("/files/", 0) == 0) {
      EXPECT_FALSE(request.header("authorization")) << request.path;
      EXPECT_FALSE(request.header("brivel-version")) << request.path;
    } else {
      EXPECT_EQ(request.header("authorization"), "Bearer tok_skills") << request.path;
    }
  }

  // Again without --force: refused before any download, nothing changed.
  server_.clear_log();
  ProcessResult again = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "error: `out/my-skill` already exists.\n  hint: Pass --force to replace the existing skill "
                       "directory.\n");
  // The refusal happens before any attachment is fetched.
  EXPECT_TRUE(server_.requests_to("/files/notes.txt").empty());

  // With --force and a failing attachment: the old directory stays, no staging is left.
  server_.route("GET", "/files/notes.txt", FakeResponse::text(500, "boom"));
  ProcessResult failed = sandbox_.run({"skills", "download", kSkillPage, "out", "--force"}, options());
  // An HTTP failure while fetching an attachment exits 5, and the message gives the HTTP status.
  EXPECT_EQ(failed.exit_code, 5) << failed.err;
  EXPECT_NE(failed.err.find("(HTTP 500)."), std::string::npos) << failed.err;
  // The copy from the first download is still there unchanged, and no staging directory remains
  // next to it.
  EXPECT_EQ(read_file(skill / "notes.txt"), "notes\n");
  EXPECT_EQ(work_entries(), std::vector<std::string>{"my-skill"});

  // Upload: content then properties, never the title.
  write_file(skill / "SKILL.md", "---\nname: my-skill\ndescription: Helps more.\nbrivel_page_id: " + kSkillPage +
                                     "\n---\n\nNew steps.\n");
  route_upload();
  server_.route("PATCH", "/v1/pages/" + kSkillPage + "/markdown", FakeResponse::json(200, R"({"object":"page_markdown"})"));
  server_.route("PATCH", "/v1/pages/" + kSkillPage, FakeResponse::json(200, R"({"object":"page","id":")" + kSkillPage + R"("})"));
  server_.clear_log();
  ProcessResult uploaded = sandbox_.run({"skills", "upload", "out/my-skill", "--plain"}, options());
  ASSERT_EQ(uploaded.exit_code, 0) << uploaded.err;
  EXPECT_EQ(uploaded.out, kSkillPage + "\n");
  std::vector<std::string> patches;
  for (const LoggedRequest& request : server_.requests()) {
    if (request.method == "PATCH") patches.push_back(request.path);
  }
  // The markdown PATCH comes before the properties PATCH.
  EXPECT_EQ(patches, (std::vector<std::string>{"/v1/pages/" + kSkillPage + "/markdown", "/v1/pages/" + kSkillPage}));
  ASSERT_EQ(server_.requests_to("/v1/pages/" + kSkillPage + "/markdown").size(), 1u);
  // requests_to matches the exact path, so this path's two requests are the page GET and the
  // PATCH, and the markdown PATCH is not among them.
  ASSERT_EQ(server_.requests_to("/v1/pages/" + kSkillPage).size(), 2u);  // the GET and the PATCH
  // The frontmatter is stripped from the new content, and deleting content is not allowed.
  EXPECT_EQ(server_.requests_to("/v1/pages/" + kSkillPage + "/markdown")[0].body,
            R"({"replace_content":{"allow_deleting_content":false,"new_str":"New steps.\n"},"type":"replace_content"})");
  const nlohmann::json properties = nlohmann::json::parse(server_.requests_to("/v1/pages/" + kSkillPage).back().body);
  // The PATCH body has only a properties key. Only the description is checked, and the title is
  // not sent at all.
  EXPECT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties["properties"]["brivel://skills/description_property"]["rich_text"][0]["text"]["content"], "Helps more.");
  EXPECT_FALSE(properties["properties"].contains("title"));

  // The properties update fails after the content changed.
  server_.route("PATCH", "/v1/pages/" + kSkillPage, FakeResponse::json(500, R"({"code":"internal","message":"down"})"));
  ProcessResult half = sandbox_.run({"skills", "upload", "out/my-skill"}, options());
  // The second PATCH fails after the content was replaced. The run exits 5, and the hint says
  // which part changed.
  EXPECT_EQ(half.exit_code, 5);
  EXPECT_NE(half.err.find("  hint: The page content was already updated, but the description and files were not. "
                          "Re-run `brv skills upload` to retry.\n"),
            std::string::npos)
      << half.err;
}

TEST_F(SkillsDownloadE2eTest, DownloadRefusalsWriteNothing) {
  // A page whose markdown is marked truncated is refused with exit 5, before out is even created.
  route_page(R"({"markdown":"partial","truncated":true})");
  ProcessResult truncated = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(truncated.exit_code, 5);
  EXPECT_EQ(truncated.err, "error: Page content was truncated; refusing to write an incomplete SKILL.md.\n"
                           "  hint: Inspect `unknown_block_ids` with `brv pages get " + kSkillPage + " --json`.\n");
  EXPECT_FALSE(fs::exists(sandbox_.work() / "out"));

  // A page whose parent is another page, not a data source, is not a skill: exit 1.
  server_.route("GET", "/v1/pages/" + kSkillPage, FakeResponse::json(200, R"({"id":"x","parent":{"page_id":"p"}})"));
  ProcessResult outside = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(outside.exit_code, 1);
  EXPECT_EQ(outside.err, "error: Page `" + kSkillPage + "` is not in a database, so it is not a skill.\n"
                         "  hint: Skills are pages in a skills database (Description and Files properties).\n");

  // The page is routed again. A 403 on an attachment fails the run, and the path in the message
  // lies inside the .brv-skill- staging directory, which is removed afterwards, leaving out empty.
  route_page(R"({"markdown":"Body\n"})");
  server_.route("GET", "/files/notes.txt", FakeResponse::text(403, "denied"));
  ProcessResult forbidden = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(forbidden.exit_code, 5);
  EXPECT_NE(forbidden.err.find("error: Failed to download out/.brv-skill-"), std::string::npos) << forbidden.err;
  EXPECT_NE(forbidden.err.find("/notes.txt (HTTP 403).\n"), std::string::npos) << forbidden.err;
  EXPECT_TRUE(fs::is_empty(sandbox_.work() / "out"));

  // Only http and https addresses are fetched.
  const std::string page = R"({"id":"x","parent":{"data_source_id":")" + kSkillsDataSourceId +
                           R"("},"properties":{"Files":{"type":"files","files":[
      {"type":"file","file":{"url":"file:///etc/passwd"},"name":"passwd"}]}}})";
  server_.route("GET", "/v1/pages/" + kSkillPage, FakeResponse::json(200, page));
  ProcessResult local = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(local.exit_code, 5) << local.err;
  EXPECT_NE(local.err.find("error: Failed to download out/.brv-skill-"), std::string::npos) << local.err;
  EXPECT_TRUE(fs::is_empty(sandbox_.work() / "out"));
}

TEST_F(SkillsE2eTest, UploadNeedsAPageAndRecordsAnExplicitOneDashed) {
  const std::string plain = "---\nname: my-skill\ndescription: d\n---\nbody\n";
  const fs::path dir = make_skill("my-skill", plain);
  // Without a recorded id and without --page, upload stops with exit 1 and sends no request.
  ProcessResult no_page = sandbox_.run({"skills", "upload", "my-skill"}, options());
  EXPECT_EQ(no_page.exit_code, 1);
  EXPECT_NE(no_page.err.find("error: SKILL.md has no `brivel_page_id` and no --page was given.\n"), std::string::npos)
      << no_page.err;
  EXPECT_EQ(server_.request_count(), 0u);

  write_file(dir / "SKILL.md", "---\nname: my-skill\ndescription: d\nbrivel_page_id: " + kSkillPageCompact + "\n---\nbody\n");
  // The page and the PATCHes are routed only under the dashed id. The requests seen there show
  // that brv turned both the compact id and the URL into that form.
  server_.route("GET", "/v1/pages/" + kSkillPage,
                FakeResponse::json(200, R"({"id":")" + kSkillPage + R"(","parent":{"data_source_id":")" + kSkillsDataSourceId +
                                            R"("},"properties":{"Name":{"type":"title","title":[{"plain_text":"My Skill"}]}}})"));
  server_.route("GET", "/v1/data_sources/" + kSkillsDataSourceId, FakeResponse::json(200, kSkillsDataSource));
  server_.route("PATCH", "/v1/pages/" + kSkillPage + "/markdown", FakeResponse::json(200, "{}"));
  server_.route("PATCH", "/v1/pages/" + kSkillPage, FakeResponse::json(200, R"({"id":")" + kSkillPage + R"("})"));
  // --page takes a page URL whose last part ends in the compact id, and it takes precedence over
  // the compact id already in SKILL.md.
  ProcessResult linked = sandbox_.run(
      {"skills", "upload", "my-skill", "--page", "https://app.example.com/ws/My-Skill-" + kSkillPageCompact}, options());
  ASSERT_EQ(linked.exit_code, 0) << linked.err;
  ASSERT_FALSE(server_.requests_to("/v1/pages/" + kSkillPage).empty());
  // SKILL.md now records the dashed id taken from --page.
  EXPECT_EQ(read_file(dir / "SKILL.md"), "---\nname: my-skill\ndescription: d\nbrivel_page_id: " + kSkillPage + "\n---\nbody\n");
  const nlohmann::json properties = nlohmann::json::parse(server_.requests_to("/v1/pages/" + kSkillPage).back().body);
  // This skill has no files besides SKILL.md, so the Files property is sent as an empty list.
  EXPECT_EQ(properties["properties"]["brivel://skills/files_property"], nlohmann::json::parse(R"({"files":[]})"));
}

// Holds the answers of a route until opened, so that a download waits with
// its staging directory in place.
class SkillFileGate {
public:
  // Opens the gate and waits until every answer held at it has left, so
  // that none looks at a gate that is gone.
  ~SkillFileGate() {
    // Opening first releases any answer still held; waiting until waiting_ is zero then keeps the
    // mutex and condition variables alive while those threads finish with them.
    open();
    std::unique_lock<std::mutex> lock(mutex_);
    left_.wait(lock, [this] { return waiting_ == 0; });
  }
  // Runs on the server's answering thread. It blocks until open() or for 30 seconds, whichever
  // comes first, then returns the answer either way, so a test that never opens the gate still
  // ends.
  FakeResponse wait_then(FakeResponse answer) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    // The predicate guards against spurious wakeups and a gate opened before the wait began.
    opened_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    --waiting_;
    // Each leaving answer wakes the destructor, which checks the count again.
    left_.notify_all();
    return answer;
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    // The notification comes after the lock is released, so woken waiters can take the mutex at
    // once.
    opened_.notify_all();
  }

private:
  // mutex_ guards open_ and waiting_. opened_ is signalled once on open(), and left_ each time a
  // held answer leaves.
  std::mutex mutex_;
  std::condition_variable opened_;
  std::condition_variable left_;
  bool open_ = false;
  int waiting_ = 0;
};

// An interrupted download leaves no staging directory behind, whichever of
// SIGINT, SIGTERM, SIGHUP and SIGQUIT ends it.
TEST_F(SkillsDownloadE2eTest, AnInterruptedDownloadLeavesNoStagingDirectory) {
  // SIGQUIT's default action dumps core, and the loop below delivers it.
  keep_core_dumps_off();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    route_page(R"({"markdown":"# My Skill\n","truncated":false})");
    // A fresh gate for each signal. It is destroyed at the end of the iteration, after being
    // opened, while the route's lambda still refers to it, until the next iteration's route takes
    // its place.
    SkillFileGate gate;
    server_.route("GET", "/files/notes.txt",
                  [&gate](const LoggedRequest&) { return gate.wait_then(FakeResponse::text(200, "notes\n")); });
    fs::create_directories(sandbox_.work() / "out");
    server_.clear_log();
    platform::Spawned started = sandbox_.spawn({"skills", "download", kSkillPage, "out"}, options());
    ASSERT_TRUE(started.ok());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waiting until notes.txt was requested means brv is in the middle of the download, with its
    // staging directory in place.
    while (server_.requests_to("/files/notes.txt").empty() && std::chrono::steady_clock::now() < deadline) {
      server_.wait_for_requests(server_.request_count() + 1, std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(server_.requests_to("/files/notes.txt").empty());
    ASSERT_FALSE(work_entries().empty()) << "the staging directory exists while the download waits";
    // The gate opens only after the child has ended, so the held answer cannot let the download
    // finish before the signal arrives.
    started.child->kill(sig);
    const auto status = wait_with_deadline(*started.child);
    gate.open();
    ASSERT_TRUE(status) << "the interrupted download did not end";
    // brv still ends by the signal it was sent, as the wait status shows, and it has removed its
    // staging directory.
    EXPECT_EQ(status->signal, sig);
    EXPECT_EQ(work_entries(), std::vector<std::string>{});
  }
}

// A file 80 directories deep in the attachments archive, then an
// attachment that fails: the staging directory goes with all it holds.
TEST_F(SkillsDownloadE2eTest, ADeepArchiveThenAFailingAttachmentLeavesNothing) {
  fs::path deep;
  // deep becomes "d/d/…/d" with 80 parts, so the archive entry is 81 levels below the skill.
  for (int level = 0; level < 80; ++level) deep /= "d";
  // The archive is listed first, so it is unpacked before the notes.txt fetch fails and the
  // removal has to take the deep tree.
  route_page(R"({"markdown":"# My Skill\n","truncated":false})",
             stored_file("skill-files.zip") + "," + stored_file("notes.txt"));
  FakeResponse zip = FakeResponse::text(200, skill_archive(deep / "deep.md"));
  zip.content_type = "application/zip";
  server_.route("GET", "/files/skill-files.zip", zip);
  server_.route("GET", "/files/notes.txt", FakeResponse::text(500, "boom"));

  ProcessResult result = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(result.exit_code, 5) << result.err;
  EXPECT_NE(result.err.find("/notes.txt (HTTP 500)."), std::string::npos) << result.err;
  ASSERT_EQ(server_.requests_to("/files/skill-files.zip").size(), 1u);
  EXPECT_EQ(work_entries(), std::vector<std::string>{});
}

// What a download killed outright left behind, however deep, goes with the
// next download into the same directory; a backup of a replaced skill and a
// user's own directory whose name merely looks like a staging directory's
// stay (neither carries brv's mark).
TEST_F(SkillsDownloadE2eTest, TheNextDownloadSweepsStaleStagingDirectories) {
  route_page(R"({"markdown":"# My Skill\n","truncated":false})");
  fs::create_directories(sandbox_.work() / "out");
  {
    SkillFileGate gate;
    server_.route("GET", "/files/notes.txt",
                  [&gate](const LoggedRequest&) { return gate.wait_then(FakeResponse::text(200, "notes\n")); });
    platform::Spawned started = sandbox_.spawn({"skills", "download", kSkillPage, "out"}, options());
    ASSERT_TRUE(started.ok());
    ASSERT_TRUE(wait_for([&] { return !server_.requests_to("/files/notes.txt").empty(); },
                         std::chrono::seconds(30) * kSanitizerSlowdown));
    // SIGKILL leaves brv no chance to clean up, so its staging directory stays behind.
    started.child->kill(SIGKILL);
    const auto status = wait_with_deadline(*started.child);
    gate.open();
    ASSERT_TRUE(status) << "the killed download did not end";
    EXPECT_EQ(status->signal, SIGKILL);
  }
  const std::vector<std::string> left = work_entries();
  ASSERT_EQ(left.size(), 1u) << "the killed download left its staging directory";
  fs::path stale = sandbox_.work() / "out" / left[0];
  // The stale directory gets a file and a file 80 levels deep, so the sweep has to remove a nested
  // tree.
  write_file(stale / "SKILL.md", "left behind");
  for (int level = 0; level < 80; ++level) stale /= "d";
  write_file(stale / "deep.md", "left behind");

  server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
  FakeResponse zip = FakeResponse::text(200, skill_archive());
  zip.content_type = "application/zip";
  server_.route("GET", "/files/skill-files.zip", zip);
  // A backup directory and a user's directory, both named like brv's but without its mark. Both
  // must survive the sweep.
  write_file(sandbox_.work() / "out" / ".brv-skill-backup-AbC123" / "previous" / "SKILL.md", "kept");
  write_file(sandbox_.work() / "out" / ".brv-skill-Ab12Cd" / "notes.txt", "mine");
  ProcessResult result = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Sorted, the dot-prefixed names come before "my-skill".
  EXPECT_EQ(work_entries(), (std::vector<std::string>{".brv-skill-Ab12Cd", ".brv-skill-backup-AbC123", "my-skill"}));
  EXPECT_EQ(read_file(sandbox_.work() / "out" / ".brv-skill-Ab12Cd" / "notes.txt"), "mine");
  EXPECT_EQ(read_file(sandbox_.work() / "out" / ".brv-skill-backup-AbC123" / "previous" / "SKILL.md"), "kept");
  std::vector<std::string> installed;
  for (const auto& entry : fs::directory_iterator(sandbox_.work() / "out" / "my-skill")) {
    installed.push_back(entry.path().filename().string());
  }
  // The installed skill must not contain the staging directory's mark file.
  EXPECT_EQ(std::count(installed.begin(), installed.end(), platform::kTempDirectoryMark), 0);
}

// Where the skill's folder is on a file system that locks as an NFS client
// does (no lock on a directory, nor on a file open for reading only), a
// download and a --force download over it go through, and what a killed
// download left goes with the next; where the file system takes no locks
// at all, downloads still go through, and what a killed one left stays,
// as nothing can tell it is abandoned.
TEST_F(SkillsDownloadE2eTest, DownloadsWorkWhateverLocksTheFileSystemTakes) {
  route_page(R"({"markdown":"# My Skill\n","truncated":false})", stored_file("notes.txt"));
  // Each set of lock rules gets its own run. The environment changes put them in force, and the
  // rules log shows at the end that they were.
  for (LockRules rules : {LockRules::Nfs, LockRules::None}) {
    SCOPED_TRACE(lock_rules_name(rules));
    BrvRunOptions run = options();
    for (auto& change : lock_rules_environment(rules)) run.env.push_back(change);
    const fs::path log = sandbox_.root() / "rules.log";
    fs::remove(log);
    for (auto& change : rules_log_environment(log)) run.env.push_back(change);
    // Each rule set starts with an empty out directory.
    fs::remove_all(sandbox_.work() / "out");
    fs::create_directories(sandbox_.work() / "out");
    {
      SkillFileGate gate;
      // The log is not cleared between rule sets, so the number of earlier notes.txt requests is
      // the baseline for seeing a new one.
      const std::size_t asked = server_.requests_to("/files/notes.txt").size();
      server_.route("GET", "/files/notes.txt",
                    [&gate](const LoggedRequest&) { return gate.wait_then(FakeResponse::text(200, "notes\n")); });
      platform::Spawned started = sandbox_.spawn({"skills", "download", kSkillPage, "out"}, run);
      ASSERT_TRUE(started.ok());
      ASSERT_TRUE(wait_for([&] { return server_.requests_to("/files/notes.txt").size() > asked; },
                           std::chrono::seconds(30) * kSanitizerSlowdown));
      started.child->kill(SIGKILL);
      const auto status = wait_with_deadline(*started.child);
      gate.open();
      ASSERT_TRUE(status) << "the killed download did not end";
    }
    const std::vector<std::string> left = work_entries();
    ASSERT_EQ(left.size(), 1u) << "the killed download left its staging directory";
    server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
    // A plain download, then a --force download over its result.
    for (const bool replacing : {false, true}) {
      std::vector<std::string> args = {"skills", "download", kSkillPage, "out"};
      if (replacing) args.push_back("--force");
      ProcessResult result = sandbox_.run(args, run);
      ASSERT_EQ(result.exit_code, 0) << result.err;
      EXPECT_EQ(read_file(sandbox_.work() / "out" / "my-skill" / "notes.txt"), "notes\n");
    }
    std::vector<std::string> expected = {"my-skill"};
    // Under LockRules::None the killed run's staging directory stays. It sorts first because its
    // name begins with a dot.
    if (rules == LockRules::None) expected.insert(expected.begin(), left[0]);
    EXPECT_EQ(work_entries(), expected);
    EXPECT_TRUE(rules_log_shows(log, "flock", lock_rules_name(rules))) << "the lock rules were not in force";
  }
}

// A download on a file system that takes no locks cannot prove its staging
// directory alive; another download into the same folder, whose locks work,
// finds that directory's lock free all the same. It must leave the
// directory alone: the first download then installs its skill whole, in
// place of the user's copy or into a fresh folder.
TEST_F(SkillsDownloadE2eTest, ADownloadWithLocksLeavesTheStagingOfOneWithoutAlone) {
  // A second page of the same database, downloaded while the first download is held.
  const std::string other_page = "fedcba98-7654-3210-fedc-ba9876543210";
  route_page(R"({"markdown":"# My Skill\n\nSteps.\n","truncated":false})", stored_file("notes.txt"));
  route_other_page(other_page, "Other Skill", "# Other\n");
  const fs::path out = sandbox_.work() / "out";
  const fs::path skill = out / "my-skill";
  const fs::path log = sandbox_.root() / "rules.log";
  // First with --force over a user's copy, then into an empty folder.
  for (const bool replacing : {true, false}) {
    SCOPED_TRACE(replacing ? "--force over the user's copy" : "into a fresh folder");
    fs::remove_all(out);
    fs::remove(log);
    fs::create_directories(out);
    std::vector<std::string> args = {"skills", "download", kSkillPage, "out"};
    if (replacing) {
      write_file(skill / "SKILL.md", "the user's copy\n");
      write_file(skill / "docs" / "old.md", "old docs\n");
      args.push_back("--force");
    }
    // Only the first, held download runs with no locks. The second uses the default options.
    BrvRunOptions unlocked = options();
    for (auto& change : lock_rules_environment(LockRules::None)) unlocked.env.push_back(change);
    for (auto& change : rules_log_environment(log)) unlocked.env.push_back(change);

    ProcessResult first;
    std::jthread first_run;  // joined once the gate below has opened
    // The gate is declared after the thread, so it is destroyed first. If an ASSERT returns early,
    // the gate opens before the jthread joins, and the held run can finish.
    SkillFileGate gate;
    const std::size_t asked = server_.requests_to("/files/notes.txt").size();
    server_.route("GET", "/files/notes.txt",
                  [&gate](const LoggedRequest&) { return gate.wait_then(FakeResponse::text(200, "notes\n")); });
    // sandbox_.run blocks until brv exits, so the held download runs on its own thread.
    first_run = std::jthread([&] { first = sandbox_.run(args, unlocked); });
    ASSERT_TRUE(wait_for([&] { return server_.requests_to("/files/notes.txt").size() > asked; },
                         std::chrono::seconds(30) * kSanitizerSlowdown));
    std::vector<std::string> staged;
    // Only names that is_temp_directory_name accepts for the .brv-skill- prefix count as staging
    // directories.
    for (const std::string& name : work_entries()) {
      if (platform::is_temp_directory_name(name, ".brv-skill-")) staged.push_back(name);
    }
    ASSERT_EQ(staged.size(), 1u) << "the held download has its staging directory";
    const fs::path staging = out / staged[0];

    // The second download has working locks. It sweeps stale staging directories, and finds the
    // held run's lock free because that run takes none.
    ProcessResult second = sandbox_.run({"skills", "download", other_page, "out"}, options());
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.err, "✔ Downloaded skill to out/other-skill\n");
    ASSERT_TRUE(fs::is_directory(staging)) << "the other download swept a live staging directory";
    const std::vector<std::string> held = tree_entries(staging);
    // Exactly one SKILL.md below the held staging directory shows its contents are whole.
    EXPECT_EQ(std::count_if(held.begin(), held.end(),
                            [](const std::string& path) { return fs::path(path).filename() == "SKILL.md"; }),
              1)
        << "what the held download staged is gone";
    // While the first download is held, the user's copy is still in place.
    if (replacing) {
      EXPECT_EQ(read_file(skill / "SKILL.md"), "the user's copy\n");
    }

    // The gate opens and the held run finishes; the route is then made plain again for the next
    // iteration.
    gate.open();
    first_run.join();
    server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.err, "✔ Downloaded skill to out/my-skill\n");
    EXPECT_EQ(read_file(skill / "SKILL.md"), "---\nname: my-skill\ndescription: Helps.\nbrivel_page_id: " + kSkillPage +
                                                 "\n---\n\n# My Skill\n\nSteps.\n");
    EXPECT_EQ(read_file(skill / "notes.txt"), "notes\n");
    // Only SKILL.md and notes.txt: the user's docs/old.md did not survive the replacement.
    EXPECT_EQ(tree_entries(skill), (std::vector<std::string>{"SKILL.md", "notes.txt"}));
    EXPECT_EQ(read_file(out / "other-skill" / "SKILL.md"),
              "---\nname: other-skill\ndescription: Other.\nbrivel_page_id: " + other_page + "\n---\n\n# Other\n");
    EXPECT_EQ(work_entries(), (std::vector<std::string>{"my-skill", "other-skill"}));
    EXPECT_TRUE(rules_log_shows(log, "flock", "none")) << "the refused locks were not in force";
  }
}

// A download killed between moving the previous copy of a skill aside and
// moving the new one in leaves that copy in its backup directory, which no
// sweep empties: the next download into the folder names it, whether the
// killed run held locks or not, and leaves it as it is. A backup that
// keeps no copy is not named (one a run with locks made is swept where
// the file system keeps birth times), nor is the backup of a download at
// work.
TEST_F(SkillsDownloadE2eTest, ThePreviousCopyAKilledReplacementLeftIsNamedAndKept) {
  route_page(R"({"markdown":"# My Skill\n","truncated":false})", stored_file("notes.txt"));
  server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
  // Who made the backup: a run without locks (its mark, written by hand,
  // names no directory), a run with locks that is gone, or one still at
  // work (the lock of its mark held).
  enum class Maker { Unlocked, Gone, AtWork };
  // Each case says who made the backup, whether it holds a previous copy, and what the download
  // should do with it.
  const struct {
    const char* name;
    Maker maker;
    bool previous;  // the backup holds previous/SKILL.md
    bool named;     // the download names previous
    bool swept;     // the backup goes (where birth times are kept)
  } cases[] = {
      {"left by a run without locks", Maker::Unlocked, true, true, false},
      {"left by a run with locks", Maker::Gone, true, true, false},
      {"left by a run without locks, no copy in it", Maker::Unlocked, false, false, false},
      {"left by a run with locks, no copy in it", Maker::Gone, false, false, true},
      {"of a download at work", Maker::AtWork, true, false, false},
  };
  const fs::path out = sandbox_.work() / "out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    // For the Gone and AtWork cases, the TempDirectory as its run would hold it. Resetting it
    // frees the lock and leaves the directory in place.
    std::optional<platform::TempDirectory> owner;  // the backup as its run holds it
    fs::path backup;
    if (c.maker == Maker::Unlocked) {
      // For a run without locks, the mark is written by hand into a directory of brv's backup
      // name.
      backup = out / ".brv-skill-backup-Ab12Cd";
      write_file(backup / platform::kTempDirectoryMark, "brv kept directory\n");
    } else {
      auto made = platform::TempDirectory::create_kept(out, ".brv-skill-backup-");
      ASSERT_TRUE(made.ok());
      backup = made->path();
      owner.emplace(std::move(*made));
    }
    if (c.previous) write_file(backup / "previous" / "SKILL.md", "the user's copy\n");
    // The mark and the tree are recorded before the run, to show afterwards that the download
    // changed neither.
    const std::string mark = read_file(backup / platform::kTempDirectoryMark);
    const std::vector<std::string> kept = tree_entries(backup);
    // Whether this file system reports a birth time for the backup. The swept case can only be
    // checked where it does.
    struct statx born {};
    const bool births = ::statx(AT_FDCWD, backup.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &born) == 0 &&
                        (born.stx_mask & STATX_BTIME) != 0;
    if (c.maker == Maker::Gone) owner.reset();  // a kept directory stays, its lock free

    ProcessResult result = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string expected_err;
    // Only a backup that holds previous/ and is not in use by a live run is named in the warning.
    if (c.named) {
      expected_err = "warning: A previous copy of a skill, left by an interrupted download, is preserved at out/" +
                     backup.filename().string() + "/previous; move it back or remove it.\n";
    }
    EXPECT_EQ(result.err, expected_err + "✔ Downloaded skill to out/my-skill\n");
    EXPECT_EQ(read_file(out / "my-skill" / "notes.txt"), "notes\n");
    // Where no birth time exists, the swept case falls through and is checked like the kept ones.
    if (c.swept && births) {
      EXPECT_EQ(work_entries(), std::vector<std::string>{"my-skill"});
      continue;
    }
    EXPECT_EQ(work_entries(), (std::vector<std::string>{backup.filename().string(), "my-skill"}));
    EXPECT_EQ(tree_entries(backup), kept);
    EXPECT_EQ(read_file(backup / platform::kTempDirectoryMark), mark);
    if (c.previous) {
      EXPECT_EQ(read_file(backup / "previous" / "SKILL.md"), "the user's copy\n");
    }
  }
}

// Where the system refuses statx, or the file system keeps no birth times,
// no mark can name its directory; a download replacing a skill goes
// through all the same and leaves neither its staging nor its backup
// directory behind.
TEST_F(SkillsDownloadE2eTest, AReplacingDownloadGoesThroughWithoutStatxOrBirthTimes) {
  route_page(R"({"markdown":"# My Skill\n","truncated":false})", stored_file("notes.txt"));
  server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
  const fs::path skill = sandbox_.work() / "out" / "my-skill";
  const fs::path log = sandbox_.root() / "rules.log";
  // Once with statx refused, once with birth times missing. Each is put in force through the
  // environment and confirmed from the rules log.
  for (const StatxRules rules : {StatxRules::Refused, StatxRules::Unborn}) {
    SCOPED_TRACE(statx_rules_name(rules));
    fs::remove_all(sandbox_.work() / "out");
    fs::remove(log);
    // A user's copy with an extra file, replaced with --force.
    write_file(skill / "SKILL.md", "the user's copy\n");
    write_file(skill / "docs" / "old.md", "old docs\n");
    BrvRunOptions run = options();
    for (auto& change : statx_rules_environment(rules)) run.env.push_back(change);
    for (auto& change : rules_log_environment(log)) run.env.push_back(change);
    ProcessResult result = sandbox_.run({"skills", "download", kSkillPage, "out", "--force"}, run);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "✔ Downloaded skill to out/my-skill\n");
    // The replaced skill holds only the downloaded files, and neither a staging nor a backup
    // directory is left in out.
    EXPECT_EQ(tree_entries(skill), (std::vector<std::string>{"SKILL.md", "notes.txt"}));
    EXPECT_EQ(read_file(skill / "notes.txt"), "notes\n");
    EXPECT_EQ(work_entries(), std::vector<std::string>{"my-skill"});
    EXPECT_TRUE(rules_log_shows(log, "statx", statx_rules_name(rules))) << "the statx rules were not in force";
  }
}

// A zip of `entries` (name, content), as bytes.
std::string zip_of_entries(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The zip is built in an anonymous file under a scratch directory, and its bytes are read back
  // from the same descriptor.
  TempDir scratch;
  platform::AnonymousFile zip = platform::create_anonymous_file(scratch.path());
  EXPECT_TRUE(zip.ok());
  archive::ZipWriter writer(zip.fd.get());
  for (const auto& [name, content] : entries) {
    platform::TextSource source(content);
    // A failure to add an entry is recorded with the entry's name, but the zip is still returned.
    EXPECT_TRUE(writer.add_file(name, source)) << name;
  }
  EXPECT_TRUE(writer.finish());
  return read_descriptor(zip.fd.get());
}

// A skill's own file named like the staging directory's mark is installed
// like any other: the mark never shares a folder with what is downloaded.
TEST_F(SkillsDownloadE2eTest, AFileNamedLikeTheStagingMarkIsInstalled) {
  // The mark's name is used as an archive entry, as an attachment's name and as an archive folder.
  const std::string mark = platform::kTempDirectoryMark;
  const struct {
    const char* name;
    std::string files;                                         // the Files property's list
    std::vector<std::pair<std::string, std::string>> archive;  // skill-files.zip
    std::string installed;                                     // the path that holds "mine"
  } cases[] = {
      {"an archive entry", stored_file("skill-files.zip"), {{mark, "mine"}}, mark},
      {"an attachment", stored_file(mark), {}, mark},
      {"a folder in the archive", stored_file("skill-files.zip"), {{mark + "/notes.txt", "mine"}}, mark + "/notes.txt"},
  };
  // Each case downloads into its own out directory, out1 to out3, so earlier installs do not get
  // in the way.
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    route_page(R"({"markdown":"# My Skill\n","truncated":false})", c.files);
    // The route for the attachment case. In the other cases no attachment of that name is listed.
    server_.route("GET", "/files/" + mark, FakeResponse::text(200, "mine"));
    // The attachment case has an empty archive, which is routed but not listed.
    FakeResponse zip = FakeResponse::text(200, zip_of_entries(c.archive));
    zip.content_type = "application/zip";
    server_.route("GET", "/files/skill-files.zip", zip);
    const std::string out = "out" + std::to_string(++run);
    ProcessResult result = sandbox_.run({"skills", "download", kSkillPage, out}, options());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "✔ Downloaded skill to " + out + "/my-skill\n");
    EXPECT_EQ(read_file(sandbox_.work() / out / "my-skill" / c.installed), "mine");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(sandbox_.work() / out)) {
      left.push_back(entry.path().filename().string());
    }
    // Nothing but the installed skill is left in the out directory.
    EXPECT_EQ(left, std::vector<std::string>{"my-skill"});
  }
}

// The installed skill is private whatever the umask, as the staging
// directory it was assembled in is: fresh, and in place of a copy.
TEST_F(SkillsDownloadE2eTest, TheInstalledSkillDirectoryIsPrivate) {
  route_page(R"({"markdown":"# My Skill\n","truncated":false})", stored_file("notes.txt"));
  server_.route("GET", "/files/notes.txt", FakeResponse::text(200, "notes\n"));
  const fs::path skill = sandbox_.work() / "out" / "my-skill";
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "--force over an existing copy" : "a fresh download");
    fs::remove_all(sandbox_.work() / "out");
    std::vector<std::string> args = {"skills", "download", kSkillPage, "out"};
    if (replacing) {
      write_file(skill / "SKILL.md", "old");
      // The existing copy is opened to 0755, so a replacement that kept its mode would fail the
      // check.
      fs::permissions(skill, fs::perms(0755));
      args.push_back("--force");
    }
    // Under umask 022 a new directory would normally be 0755. The check expects 0700 in both
    // cases.
    ProcessResult result = run_after("umask 022", args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_file(skill / "notes.txt"), "notes\n");
    struct stat st {};
    ASSERT_EQ(::stat(skill.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(work_entries(), std::vector<std::string>{"my-skill"});
  }
}

// A skill file that cannot be written (here: it may not grow past 512
// bytes, the limit's signal ignored, so the write fails with EFBIG) is
// named where it was to be in the skill, with the system's reason; nothing
// staged is left and a previous copy stays whole.
TEST_F(SkillsDownloadE2eTest, AFileThatCannotBeWrittenIsNamedInTheSkillWithTheReason) {
  // 4096 bytes, well past the limit that ulimit -f 1 sets below (one 512-byte block).
  const std::string big(4096, 'x');
  server_.route("GET", "/files/small.txt", FakeResponse::text(200, "small\n"));
  server_.route("GET", "/files/big.txt", FakeResponse::text(200, big));
  FakeResponse zip = FakeResponse::text(200, zip_of_entries({{"docs/big.md", big}}));
  zip.content_type = "application/zip";
  server_.route("GET", "/files/skill-files.zip", zip);
  const struct {
    const char* name;
    std::string markdown;
    std::string files;  // the Files property's list
    std::string shown;  // the file named, below out/my-skill
  } cases[] = {
      {"SKILL.md", big, stored_file("small.txt"), "SKILL.md"},
      {"an attachment", "# My Skill\n", stored_file("small.txt") + "," + stored_file("big.txt"), "big.txt"},
      {"an archive entry", "# My Skill\n", stored_file("skill-files.zip"), "docs/big.md"},
  };
  const fs::path skill = sandbox_.work() / "out" / "my-skill";
  for (const auto& c : cases) {
    route_page(nlohmann::json({{"markdown", c.markdown}, {"truncated", false}}).dump(), c.files);
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (replacing ? ", with --force" : ""));
      fs::remove_all(sandbox_.work() / "out");
      fs::create_directories(sandbox_.work() / "out");
      std::vector<std::string> args = {"skills", "download", kSkillPage, "out"};
      if (replacing) {
        write_file(skill / "SKILL.md", "old");
        write_file(skill / "docs" / "old.md", "old docs");
        args.push_back("--force");
      }
      // trap '' XFSZ ignores the file-size signal, so the write fails with EFBIG instead of the
      // process being killed.
      ProcessResult result = run_after("trap '' XFSZ; ulimit -f 1", args);
      EXPECT_EQ(result.exit_code, 1) << result.err;
      // The path is shown where it was meant to go in the skill, not in the staging directory. 27
      // is EFBIG's number on Linux.
      EXPECT_EQ(result.err, "error: Failed to write out/my-skill/" + c.shown +
                                "\n  caused by: File too large (os error 27)\n");
      if (replacing) {
        // With --force, the previous copy is untouched and nothing else is left in out.
        EXPECT_EQ(work_entries(), std::vector<std::string>{"my-skill"});
        EXPECT_EQ(read_file(skill / "SKILL.md"), "old");
        EXPECT_EQ(read_file(skill / "docs" / "old.md"), "old docs");
        std::vector<std::string> kept;
        for (const auto& entry : fs::recursive_directory_iterator(skill)) {
          kept.push_back(fs::relative(entry.path(), skill).string());
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string>{"SKILL.md", "docs", "docs/old.md"}));
      } else {
        // Without --force, out ends up empty.
        EXPECT_EQ(work_entries(), std::vector<std::string>{});
      }
    }
  }
}

// An attachment that stands where the archive needs a folder: the error
// names the folder and gives the system's reason, not only the name the
// archive reader failed at.
TEST_F(SkillsDownloadE2eTest, AFolderThatCannotBeCreatedIsShownWithTheSystemsReason) {
  // The attachment docs is written as a file, and then the archive needs docs/ as a folder.
  route_page(R"({"markdown":"# My Skill\n","truncated":false})",
             stored_file("docs") + "," + stored_file("skill-files.zip"));
  server_.route("GET", "/files/docs", FakeResponse::text(200, "a file\n"));
  FakeResponse zip = FakeResponse::text(200, zip_of_entries({{"docs/a.txt", "a\n"}}));
  zip.content_type = "application/zip";
  server_.route("GET", "/files/skill-files.zip", zip);
  fs::create_directories(sandbox_.work() / "out");

  ProcessResult result = sandbox_.run({"skills", "download", kSkillPage, "out"}, options());
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The error chain names the folder, then the archive path that failed, then the system's reason
  // (ENOTDIR).
  EXPECT_EQ(result.err,
            "error: Failed to create out/my-skill/docs\n  caused by: docs\n"
            "  caused by: Not a directory (os error 20)\n");
  // The staging directory is removed after the failure.
  EXPECT_EQ(work_entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace brv::testing
