/*
 * Parses YAML text into its first document and, when another document follows, the position where
 * the second one starts. A first pass with an event handler counts documents and notes the mark of
 * the first node event in the second document. The text is then parsed again with YAML::Load to
 * get the first document's root.
 */
#include "yaml/yaml_first_document.h"

#include <sstream>
#include <string>

#include <yaml-cpp/eventhandler.h>

namespace brv::yaml {

namespace {

// Counts the documents the parser reports, keeping the mark of the first
// node of the second one (the mark its root node would carry).
class DocumentCounter : public YAML::EventHandler {
public:
  int documents() const { return documents_; }
  const std::optional<YAML::Mark>& second_root() const { return second_root_; }

  void OnDocumentStart(const YAML::Mark&) override { ++documents_; }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { node_at(mark); }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override { node_at(mark); }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t, const std::string&) override {
    node_at(mark);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {
    node_at(mark);
  }
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
    node_at(mark);
  }
  void OnMapEnd() override {}

private:
  void node_at(const YAML::Mark& mark) {
    // Only the first node event after the second document starts is kept. Later nodes, and every
    // node in the first document, are ignored.
    if (documents_ == 2 && !second_root_) second_root_ = mark;
  }

  int documents_ = 0;
  std::optional<YAML::Mark> second_root_;
};

}  // namespace

YamlFirstDocument load_first_yaml_document(std::string_view text) {
  const std::string source(text);
  DocumentCounter counter;
  {
    std::istringstream input(source);
    YAML::Parser parser(input);
    // Stops as soon as the second document has been handled, so the rest of the text is not
    // parsed. It also stops when the parser reports no further document.
    while (counter.documents() < 2 && parser.HandleNextDocument(counter)) {
    }
  }
  YamlFirstDocument out;
  // For text with no document at all, the returned value keeps its defaults.
  if (counter.documents() == 0) return out;
  out.root = YAML::Load(source);
  // A second document that produced no node event leaves no mark, so the library's null mark is
  // used instead.
  if (counter.documents() > 1) out.next = counter.second_root().value_or(YAML::Mark::null_mark());
  return out;
}

}  // namespace brv::yaml
