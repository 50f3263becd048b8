/*
 * Reads JSON text through the event interface of nlohmann's parser, with two handlers behind one
 * driver. SaxParse feeds the text to a handler: EntryScanner remembers the last key and puts
 * string values to the caller's test, while TreeReader passes the events to a NodeBuilder and
 * charges each node to the budget. A callback stops the parse by returning false; for syntax
 * errors and the nesting and budget bounds it first stores the reason in error_, which SaxParse
 * returns. A handler serves one parse, since its state is not reset.
 */
#include "corvel/bundle/json_scan.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvel/bundle/compact_tree.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace corvel::bundle {
namespace {

// The parser as the readers below run it: floats as long double, whose range
// holds numbers such as 1E400 that a double's does not. Only the text of a
// float is kept, so the type decides nothing but what the parser lets through.
using WideJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, long double>;

// The parser's message without its "[json.exception...] " prefix.
vantle::Error ParseError(std::size_t position, const nlohmann::detail::exception& error) {
  std::string message = error.what();
  // The text starts like "[json.exception.parse_error.101] parse error at": the first "] " ends
  // the prefix, and a later one in the message is left alone.
  if (const std::size_t close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
  return vantle::Error(message.empty() ? "invalid JSON at byte " + std::to_string(position) : message,
                       vantle::ErrorKind::Decode);
}

// Tells strings that are the value of an object entry from those in arrays: hasKey_ is true only
// between a key and the event after it. In {"a": ["x"], "b": "y"} the array start clears it, so
// "x" is not tested, while "y" is tested with key "b".
class EntryScanner {
 public:
  using json = WideJson;

  explicit EntryScanner(const std::function<bool(std::string_view, std::string_view)>& entry) : entry_(entry) {}

  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(json::number_integer_t) { return Value(); }
  bool number_unsigned(json::number_unsigned_t) { return Value(); }
  bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
  bool string(json::string_t& value) {
    // A match does not stop the parse, so a syntax error later in the text still fails the whole
    // call, and later entries are tested too.
    if (hasKey_ && entry_(key_, value)) found_ = true;
    return Value();
  }
  bool binary(json::binary_t&) { return Value(); }
  bool start_object(std::size_t) { return Open(); }
  bool key(json::string_t& key) {
    // Copied, since the value arrives in a later event than the parser's key string.
    key_ = key;
    hasKey_ = true;
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    error_ = ParseError(position, error);
    return false;
  }

  bool found() const { return found_; }
  const std::optional<vantle::Error>& error() const { return error_; }

 private:
  bool Value() {
    hasKey_ = false;
    return true;
  }
  bool Open() {
    hasKey_ = false;
    // Counted before the comparison, so kMaxDepth nested containers pass and the next one stops
    // the parse.
    if (++depth_ > kMaxDepth) {
      error_ = vantle::Error("nested deeper than " + std::to_string(kMaxDepth) + " levels", vantle::ErrorKind::Decode);
      return false;
    }
    return true;
  }
  bool Close() {
    --depth_;
    hasKey_ = false;
    return true;
  }

  // Held by reference, so the function must outlive the scanner; AnyJsonStringEntry keeps the
  // scanner within its own call.
  const std::function<bool(std::string_view, std::string_view)>& entry_;
  std::string key_;
  bool hasKey_ = false;
  bool found_ = false;
  int depth_ = 0;
  std::optional<vantle::Error> error_;
};

// Builds the tree from the parser's events, each node charged to the budget.
class TreeReader {
 public:
  using json = WideJson;

  TreeReader(Budget& budget, TextStore& text) : budget_(budget), nodes_(tree_.nodes, text) {}

  bool null() { return Add(Node::Scalar(NodeType::Null)); }
  bool boolean(bool value) { return Add(Node::Scalar(value ? NodeType::True : NodeType::False)); }
  bool number_integer(json::number_integer_t value) { return Add(Node::Int(value)); }
  // The parser sends negative integers to number_integer and the others here: 18446744073709551615
  // still fits, while 18446744073709551616 arrives in number_float.
  bool number_unsigned(json::number_unsigned_t value) { return Add(Node::Uint(value)); }
  // An integer past 64 bits comes as a float too. Either is kept as written.
  bool number_float(json::number_float_t, const json::string_t& text) {
    return Add(Node::Text(NodeType::ExactNumber, nodes_.text().Add(text)));
  }
  bool string(json::string_t& value) { return Add(Node::Text(NodeType::String, nodes_.text().Add(value))); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) {
    if (!Open()) return false;
    nodes_.Open(NodeType::Object);
    return true;
  }
  bool key(json::string_t& key) {
    nodes_.Key(std::string_view(key));
    return true;
  }
  // A key given twice keeps its first place and its last value.
  bool end_object() {
    nodes_.Close(true);
    return true;
  }
  bool start_array(std::size_t) {
    if (!Open()) return false;
    nodes_.Open(NodeType::Array);
    return true;
  }
  bool end_array() {
    nodes_.Close(false);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    error_ = ParseError(position, error);
    return false;
  }

  NodeTree& tree() { return tree_; }
  const std::optional<vantle::Error>& error() const { return error_; }

 private:
  bool Add(Node value) {
    // The charge comes first, so a node the budget refuses is not added.
    if (!Charge()) return false;
    nodes_.Add(value);
    return true;
  }
  bool Charge() {
    if (auto charged = budget_.ChargeNodes(1); !charged) {
      error_ = charged.error();
      return false;
    }
    return true;
  }
  // Charges the node about to open, within the nesting bound.
  bool Open() {
    if (!Charge()) return false;
    // Tested before the container is opened, hence >= here where EntryScanner, which counts first,
    // uses >.
    if (nodes_.Depth() >= static_cast<std::size_t>(kMaxDepth)) {
      error_ = vantle::Error("nested deeper than " + std::to_string(kMaxDepth) + " levels", vantle::ErrorKind::Decode);
      return false;
    }
    return true;
  }

  Budget& budget_;
  // Declared before nodes_, which is constructed over tree_.nodes and needs it to exist.
  NodeTree tree_;
  NodeBuilder nodes_;
  std::optional<vantle::Error> error_;
};

// Runs `handler` over `text`; the error is the handler's, or the parser's.
template <class Handler>
vantle::Status SaxParse(std::string_view text, Handler& handler) {
  // The parser takes a NUL byte for the end of input and would accept "{}" followed by NUL and
  // anything else, so such text is refused up front. The reported position counts from 1.
  if (const std::size_t at = text.find('\0'); at != std::string_view::npos) {
    return vantle::Fail("invalid character '\\x00' at byte " + std::to_string(at + 1), vantle::ErrorKind::Decode);
  }
  bool parsed = false;
  try {
    parsed = WideJson::sax_parse(text.begin(), text.end(), &handler);
  } catch (const nlohmann::json::exception& e) {
    return vantle::Fail(e.what(), vantle::ErrorKind::Decode);
  }
  if (!parsed) {
    // The fallback covers a handler that stopped without storing a reason, as TreeReader::binary
    // does.
    return std::unexpected(handler.error().value_or(vantle::Error("invalid JSON", vantle::ErrorKind::Decode)));
  }
  return {};
}

}  // namespace

vantle::Result<NodeTree> ReadJsonNodes(std::string_view text, Budget& budget, TextStore& store) {
  TreeReader reader(budget, store);
  // On failure the partly built tree goes away with the reader, but this function takes back
  // neither the nodes charged to the budget nor the texts added to the store.
  if (auto parsed = SaxParse(text, reader); !parsed) return std::unexpected(parsed.error());
  return std::move(reader.tree());
}

vantle::Result<bool> AnyJsonStringEntry(std::string_view text,
                                        const std::function<bool(std::string_view key, std::string_view value)>& entry) {
  EntryScanner scanner(entry);
  if (auto parsed = SaxParse(text, scanner); !parsed) return std::unexpected(parsed.error());
  return scanner.found();
}

}  // namespace corvel::bundle
