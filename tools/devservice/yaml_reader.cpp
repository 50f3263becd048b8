/*
 * Turns YAML text into a JSON tree in three passes: libyaml loads the document into a node table,
 * SizeCounter measures what it would expand to, and Converter copies it recursively. The measuring
 * has to come first, because aliases share nodes in the table but become separate copies in the
 * JSON. Problems come back as failed results, and ReadYaml releases the parser and the document
 * itself.
 */
#include "yaml_reader.hpp"

#include <yaml.h>

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>
#include <algorithm>

#include "hostlib/common/ordered_members.hpp"

namespace corvel::devservice {
namespace {

// Aliases may point at large subtrees; these bounds keep a hostile document
// ("billion laughs", deep nesting) from exhausting memory or the stack.
constexpr int kMaxDepth = 200;
// One more than this stands for "too many": SizeCounter clamps its sums there, so they cannot
// overflow however often aliases multiply.
constexpr std::size_t kMaxNodes = 1'000'000;

// Text that fits no pattern stays a string, "0x10" for example. Integers are tried before floats
// because the float pattern matches them too; "012" is read in base 10 and gives 12.
Json TypedPlainScalar(const std::string& text) {
  static const std::regex kInteger("[-+]?[0-9]+");
  static const std::regex kFloat("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return nullptr;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  if (std::regex_match(text, kInteger)) {
    // strtoll reports overflow through errno and does not clear it on success. An integer too
    // large for long long, such as 9223372036854775808, falls through to the float pattern and
    // becomes a double.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == 0) return value;
  }
  if (std::regex_match(text, kFloat)) return std::strtod(text.c_str(), nullptr);
  return text;
}

// The number of nodes a subtree expands to once aliases are copied, capped
// just above kMaxNodes; each distinct node is counted once.
class SizeCounter {
 public:
  // Node indexes in libyaml start at 1, hence the extra slot. A size of 0 means not counted yet.
  explicit SizeCounter(yaml_document_t* document)
      : document_(document), sizes_(static_cast<std::size_t>(document->nodes.top - document->nodes.start) + 1, 0) {}

  // Sizes are remembered per node, so shared subtrees are walked once but added at every use. A
  // list of nine scalars counts 10, a list of nine aliases to it 1 + 9 * 10 = 91, and nine aliases
  // to that 820.
  std::size_t Count(int index, int depth) {
    if (depth > kMaxDepth) return kMaxNodes + 1;
    yaml_node_t* node = yaml_document_get_node(document_, index);
    if (node == nullptr) return 1;
    std::size_t& size = sizes_[static_cast<std::size_t>(index)];
    // A node met again while it is being counted is an alias cycle: endless once copied.
    if (size == kCounting) return kMaxNodes + 1;
    // A remembered size is returned whatever the depth of this use, so a deep alias to a subtree
    // counted higher up can pass here; Converter therefore checks the depth again.
    if (size != 0) return size;
    size = kCounting;
    std::size_t total = 1;
    if (node->type == YAML_SEQUENCE_NODE) {
      for (yaml_node_item_t* item = node->data.sequence.items.start; item < node->data.sequence.items.top; ++item) {
        total = std::min(kMaxNodes + 1, total + Count(*item, depth + 1));
      }
    } else if (node->type == YAML_MAPPING_NODE) {
      for (yaml_node_pair_t* pair = node->data.mapping.pairs.start; pair < node->data.mapping.pairs.top; ++pair) {
        total = std::min(kMaxNodes + 1, total + Count(pair->key, depth + 1) + Count(pair->value, depth + 1));
      }
    }
    sizes_[static_cast<std::size_t>(index)] = total;
    return total;
  }

 private:
  // Cannot be mistaken for a real size, since totals stop at kMaxNodes + 1.
  static constexpr std::size_t kCounting = static_cast<std::size_t>(-1);

  yaml_document_t* document_;
  std::vector<std::size_t> sizes_;
};

// Copies nodes into JSON, following aliases as if they were ordinary children. It has no guard of
// its own on the total size and relies on SizeCounter having run.
class Converter {
 public:
  explicit Converter(yaml_document_t* document) : document_(document) {}

  vantle::Result<Json> Convert(yaml_node_t* node, int depth) {
    if (depth > kMaxDepth) return vantle::Fail("the YAML document is nested too deeply", vantle::ErrorKind::Decode);
    switch (node->type) {
      case YAML_SCALAR_NODE: {
        std::string text(reinterpret_cast<const char*>(node->data.scalar.value), node->data.scalar.length);
        // Only unquoted scalars are typed: 1 becomes a number, while "1" in quotes stays a string.
        if (node->data.scalar.style == YAML_PLAIN_SCALAR_STYLE) return TypedPlainScalar(text);
        return Json(std::move(text));
      }
      case YAML_SEQUENCE_NODE: {
        Json array = Json::array();
        for (yaml_node_item_t* item = node->data.sequence.items.start; item < node->data.sequence.items.top; ++item) {
          auto value = Convert(yaml_document_get_node(document_, *item), depth + 1);
          if (!value) return value;
          array.push_back(std::move(*value));
        }
        return array;
      }
      case YAML_MAPPING_NODE: {
        vantle::json::OrderedMembers members;
        members.reserve(static_cast<std::size_t>(node->data.mapping.pairs.top - node->data.mapping.pairs.start));
        for (yaml_node_pair_t* pair = node->data.mapping.pairs.start; pair < node->data.mapping.pairs.top; ++pair) {
          yaml_node_t* key = yaml_document_get_node(document_, pair->key);
          // JSON member names are strings, so a list or mapping used as a key fails the whole
          // document. Scalar keys are taken as text without typing, so the key 1 becomes "1".
          if (key == nullptr || key->type != YAML_SCALAR_NODE) {
            return vantle::Fail("a mapping key is not a plain value", vantle::ErrorKind::Decode);
          }
          std::string name(reinterpret_cast<const char*>(key->data.scalar.value), key->data.scalar.length);
          auto value = Convert(yaml_document_get_node(document_, pair->value), depth + 1);
          if (!value) return value;
          // A key given twice keeps its first place and its last value.
          members.Add(std::move(name), std::move(*value));
        }
        return members.Take();
      }
      case YAML_NO_NODE:
        break;
    }
    return Json(nullptr);
  }

 private:
  yaml_document_t* document_;
};

std::string ParserProblem(const yaml_parser_t& parser) {
  std::string message = parser.problem != nullptr ? parser.problem : "malformed YAML";
  if (parser.context != nullptr) message = std::string(parser.context) + ": " + message;
  return "line " + std::to_string(parser.problem_mark.line + 1) + ", column " +
         std::to_string(parser.problem_mark.column + 1) + ": " + message;
}

}  // namespace

vantle::Result<Json> ReadYaml(std::string_view text) {
  yaml_parser_t parser;
  if (yaml_parser_initialize(&parser) == 0) return vantle::Fail("cannot start the YAML parser");
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  yaml_document_t document;
  if (yaml_parser_load(&parser, &document) == 0) {
    // The message must be built before yaml_parser_delete, which wipes the parser's fields. The
    // document needs no delete here, as a failed load has already released it.
    std::string problem = ParserProblem(parser);
    yaml_parser_delete(&parser);
    return vantle::Fail(std::move(problem), vantle::ErrorKind::Decode);
  }
  // This failure stands when the text has no root node, as with empty input.
  vantle::Result<Json> result = vantle::Fail("the YAML text holds no document", vantle::ErrorKind::Decode);
  if (yaml_node_t* root = yaml_document_get_root_node(&document)) {
    // The root is the first node in the table, so its index is 1.
    if (SizeCounter(&document).Count(1, 0) > kMaxNodes) {
      result = vantle::Fail("the YAML document expands to too many nodes", vantle::ErrorKind::Decode);
    } else {
      result = Converter(&document).Convert(root, 0);
    }
  }
  yaml_document_delete(&document);
  yaml_parser_delete(&parser);
  return result;
}

}  // namespace corvel::devservice
