#include "corvel/bundle/yaml_reader.hpp"

#include <yaml.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "corvel/bundle/number_text.hpp"
#include "corvel/utils/yaml_reading.hpp"
#include "hostlib/common/decimal_number.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace corvel::bundle {
namespace {

constexpr std::string_view kStringTag = "tag:yaml.org,2002:str";

std::string_view Text(const unsigned char* data, std::size_t length) {
  return {reinterpret_cast<const char*>(data), length};
}

std::string_view Text(const yaml_char_t* data) {
  return data == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(data));
}

std::unexpected<vantle::Error> NotAScalarKey() {
  return vantle::Fail("a mapping key is not a scalar", vantle::ErrorKind::Decode);
}

bool AllOf(std::string_view text, bool (*accept)(char)) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsNullWord(std::string_view text) {
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::optional<bool> BoolWord(std::string_view text) {
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  return std::nullopt;
}

std::string_view WithoutSign(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return text;
}

bool IsDecimalInteger(std::string_view text) { return AllOf(WithoutSign(text), IsDigit); }

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool IsDecimalFloat(std::string_view text) { return vantle::IsDecimalNumber(WithoutSign(text)); }

// Hexadecimal and octal integers longer than this (leading zeros aside) are
// not converted to decimal: the conversion costs the square of their length.
constexpr std::size_t kMaxConvertedDigits = 64;

// The decimal digits of `digits`, written in `base` (8 or 16).
std::string DecimalDigits(std::string_view digits, int base) {
  // Little-endian limbs of nine decimal digits each.
  constexpr std::uint32_t kLimb = 1'000'000'000;
  std::vector<std::uint32_t> limbs{0};
  for (const char c : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t value = std::uint64_t{limb} * static_cast<std::uint64_t>(base) + carry;
      limb = static_cast<std::uint32_t>(value % kLimb);
      carry = value / kLimb;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs[i]);
    text.append(9 - limb.size(), '0');
    text += limb;
  }
  return text;
}

// An integer past 64 bits, exactly: its decimal text as a number, or, for a
// hexadecimal or octal one too long to convert, its own text as a string.
Node ExactInteger(std::string_view digits, int base, std::string_view original, TextStore& text) {
  const bool negative = digits.front() == '-';
  digits = WithoutSign(digits);
  const std::size_t significant = digits.find_first_not_of('0');
  digits = significant == std::string_view::npos ? "0" : digits.substr(significant);
  if (base == 10) return Node::Text(NodeType::ExactNumber, text.Add((negative ? "-" : "") + std::string(digits)));
  if (digits.size() > kMaxConvertedDigits) return Node::Text(NodeType::String, text.Add(original));
  return Node::Text(NodeType::ExactNumber, text.Add(DecimalDigits(digits, base)));
}

// `digits` in `base`; `original` is the scalar's text, prefix included.
Node Integer(std::string_view digits, int base, std::string_view original, TextStore& text) {
  const std::string owned(digits);
  errno = 0;
  char* end = nullptr;
  if (owned.front() != '-') {
    const unsigned long long value = std::strtoull(owned.c_str(), &end, base);
    if (errno == 0 && *end == '\0') {
      if (value <= static_cast<unsigned long long>(INT64_MAX)) return Node::Int(static_cast<std::int64_t>(value));
      return Node::Uint(static_cast<std::uint64_t>(value));
    }
  } else {
    const long long value = std::strtoll(owned.c_str(), &end, base);
    if (errno == 0 && *end == '\0') return Node::Int(static_cast<std::int64_t>(value));
  }
  // Past 64 bits: never a float, which would round it.
  return ExactInteger(digits, base, original, text);
}

// A plain scalar typed by YAML 1.2's core schema; what is none of its types
// stays a string. Floats keep their text (a double would turn 1e400 into
// infinity and round long fractions); the special ones take one spelling.
Node TypedPlain(std::string_view scalar, TextStore& text) {
  if (IsNullWord(scalar)) return Node::Scalar(NodeType::Null);
  if (const auto b = BoolWord(scalar)) return Node::Scalar(*b ? NodeType::True : NodeType::False);
  if (IsDecimalInteger(scalar)) return Integer(scalar, 10, scalar, text);
  if (scalar.size() > 2 && scalar.starts_with("0o") && AllOf(scalar.substr(2), IsOctal)) {
    return Integer(scalar.substr(2), 8, scalar, text);
  }
  if (scalar.size() > 2 && scalar.starts_with("0x") && AllOf(scalar.substr(2), IsHex)) {
    return Integer(scalar.substr(2), 16, scalar, text);
  }
  if (IsDecimalFloat(scalar)) return Node::Text(NodeType::ExactNumber, text.Add(scalar));
  if (const auto special = SpecialFloat(scalar)) return Node::Text(NodeType::ExactNumber, text.Add(*special));
  return Node::Text(NodeType::String, text.Add(scalar));
}

Node ScalarValue(const yaml_event_t& event, TextStore& store) {
  const auto& scalar = event.data.scalar;
  const std::string_view text = Text(scalar.value, scalar.length);
  const std::string_view tag = Text(scalar.tag);
  if (tag == kStringTag) return Node::Text(NodeType::String, store.Add(text));
  const bool plain = scalar.style == YAML_PLAIN_SCALAR_STYLE || scalar.style == YAML_ANY_SCALAR_STYLE;
  if (plain && (tag.empty() || tag != "!")) return TypedPlain(text, store);
  if (!tag.empty() && tag.starts_with("tag:yaml.org,2002:")) return TypedPlain(text, store);
  return Node::Text(NodeType::String, store.Add(text));
}

// Builds the tree of the first document from its events. Every node it makes
// is charged to the budget, those an alias copies included, so that aliases of
// aliases cannot multiply a small text into a tree larger than the budget.
class TreeBuilder {
 public:
  TreeBuilder(Budget& budget, TextStore& text) : budget_(budget), text_(text), builder_(tree_.nodes, text) {}

  vantle::Result<NodeTree> Build(utils::YamlEventReader& events) {
    for (;;) {
      auto next = events.Next();
      if (!next) {
        // The reader refuses a collection nested too deep before handing it
        // out; one that stands where a key should is refused as such first.
        if (events.TooDeep() && ExpectsKey()) return NotAScalarKey();
        return std::unexpected(next.error());
      }
      const yaml_event_t& event = **next;
      switch (event.type) {
        case YAML_STREAM_END_EVENT:
        case YAML_DOCUMENT_END_EVENT:
          if (done_) return std::move(tree_);
          if (event.type == YAML_STREAM_END_EVENT) {  // an empty stream
            tree_.nodes.push_back(Node::Scalar(NodeType::Null));
            return std::move(tree_);
          }
          break;
        case YAML_SCALAR_EVENT: {
          const std::string_view raw = Text(event.data.scalar.value, event.data.scalar.length);
          if (auto charged = Made(1, raw.size()); !charged) return std::unexpected(charged.error());
          const yaml_char_t* anchor = event.data.scalar.anchor;
          if (ExpectsKey()) {
            const KeyId key = text_.Key(raw);
            frames_.back().key = key;
            frames_.back().hasKey = true;
            // YAML 1.1's merge key, which the common readers of services still
            // apply: a plain `<<`, not a quoted one.
            frames_.back().merging = raw == "<<" && event.data.scalar.plain_implicit != 0;
            if (anchor != nullptr) {
              const Node keyText = Node::Text(NodeType::String, text_.Add(raw));
              if (auto kept = Remember(Text(anchor), &keyText, 1, raw.size()); !kept) return std::unexpected(kept.error());
            }
            break;
          }
          const Node value = ScalarValue(event, text_);
          if (anchor != nullptr) {
            if (auto kept = Remember(Text(anchor), &value, 1, raw.size()); !kept) return std::unexpected(kept.error());
          }
          Add(value);
          break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
          if (ExpectsKey()) return NotAScalarKey();
          const std::size_t firstNode = nodes_;
          const std::size_t firstByte = bytes_;
          if (auto charged = Made(1, 0); !charged) return std::unexpected(charged.error());
          const bool mapping = event.type == YAML_MAPPING_START_EVENT;
          const yaml_char_t* anchor = mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor;
          Place();
          builder_.Open(mapping ? NodeType::Object : NodeType::Array);
          Frame frame;
          frame.index = tree_.nodes.size() - 1;
          frame.mapping = mapping;
          frame.anchor = anchor != nullptr ? std::string(Text(anchor)) : std::string();
          frame.firstNode = firstNode;
          frame.firstByte = firstByte;
          frames_.push_back(std::move(frame));
          break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
          const Frame frame = std::move(frames_.back());
          frames_.pop_back();
          if (!frame.merges.empty() && !builder_.MergeMembers(frame.merges)) {
            return vantle::Fail("a merge key (<<) holds something other than a mapping or a list of mappings",
                                vantle::ErrorKind::Decode);
          }
          // A key given twice keeps its first place and its last value.
          builder_.Close(frame.mapping);
          if (!frame.anchor.empty()) {
            if (auto kept = Remember(frame.anchor, &tree_.nodes[frame.index], nodes_ - frame.firstNode,
                                     bytes_ - frame.firstByte);
                !kept) {
              return std::unexpected(kept.error());
            }
          }
          Placed();
          break;
        }
        case YAML_ALIAS_EVENT: {
          const auto it = anchors_.find(std::string(Text(event.data.alias.anchor)));
          if (it == anchors_.end()) return vantle::Fail("an alias names no anchor", vantle::ErrorKind::Decode);
          const Anchored& anchored = it->second;
          // What the alias copies is charged before it is made, bytes included:
          // one alias of an 8 MiB string is 8 MiB more.
          if (auto charged = Made(anchored.nodes, anchored.bytes); !charged) return std::unexpected(charged.error());
          if (auto charged = budget_.ChargeAliasCopy(anchored.bytes); !charged) return std::unexpected(charged.error());
          if (ExpectsKey()) {
            if (!anchored.value.front().IsString()) return NotAScalarKey();
            frames_.back().key = text_.Key(text_.Get(anchored.value.front().Ref()));
            frames_.back().hasKey = true;
            break;
          }
          Place();
          builder_.Copy(anchored.value.front());
          Placed();
          break;
        }
        default:
          break;
      }
    }
  }

 private:
  struct Frame {
    std::size_t index = 0;  // of the collection's node
    bool mapping = false;
    KeyId key = kNoKey;
    bool hasKey = false;
    bool merging = false;               // the key read is a merge key
    std::vector<std::size_t> merges;  // where the values of merge keys start
    std::string anchor;
    std::size_t firstNode = 0;  // nodes_ and bytes_ when the collection started
    std::size_t firstByte = 0;
  };
  // An anchored value as an alias copies it: its nodes and the bytes of its
  // keys and scalars, aliases inside it expanded.
  struct Anchored {
    std::vector<Node> value;
    std::size_t nodes = 0;
    std::size_t bytes = 0;
  };

  bool ExpectsKey() const { return !frames_.empty() && frames_.back().mapping && !frames_.back().hasKey; }

  // Nodes made, and the bytes of their keys and scalars.
  vantle::Status Made(std::size_t nodes, std::size_t bytes) {
    nodes_ += nodes;
    bytes_ += bytes;
    return budget_.ChargeNodes(nodes);
  }

  // Keeps a copy of an anchored value for its aliases; the copy is charged
  // too. Its nodes are copied: a mapping around it may still drop or move them.
  vantle::Status Remember(std::string_view anchor, const Node* value, std::size_t nodes, std::size_t bytes) {
    if (auto charged = budget_.ChargeNodes(nodes); !charged) return charged;
    anchors_[std::string(anchor)] = Anchored{std::vector<Node>(value, value + value->Span()), nodes, bytes};
    return {};
  }

  // The key of the member about to be added, when it goes into a mapping.
  void Place() {
    if (frames_.empty() || !frames_.back().mapping) return;
    if (frames_.back().merging) frames_.back().merges.push_back(tree_.nodes.size());
    builder_.Key(frames_.back().key);
  }
  // A value was added: the mapping around it waits for a key again.
  void Placed() {
    if (frames_.empty()) {
      done_ = true;
      return;
    }
    frames_.back().key = kNoKey;
    frames_.back().hasKey = false;
    frames_.back().merging = false;
  }
  void Add(Node value) {
    Place();
    builder_.Add(value);
    Placed();
  }

  Budget& budget_;
  TextStore& text_;
  NodeTree tree_;
  NodeBuilder builder_;
  std::vector<Frame> frames_;
  std::map<std::string, Anchored> anchors_;
  bool done_ = false;
  std::size_t nodes_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace

vantle::Result<NodeTree> ReadYamlNodes(std::string_view text, Budget& budget, TextStore& store) {
  utils::YamlEventReader events(text);
  return TreeBuilder(budget, store).Build(events);
}

vantle::Result<Tree> ReadYaml(std::string_view text, Budget& budget) {
  TextStore store;
  auto tree = ReadYamlNodes(text, budget, store);
  if (!tree) return std::unexpected(tree.error());
  return ToOrdered(tree->root(), store);
}

vantle::Result<Tree> ReadYaml(std::string_view text) {
  Budget budget;
  return ReadYaml(text, budget);
}

vantle::Result<bool> AnyYamlScalarEntry(std::string_view text,
                                         const std::function<bool(std::string_view key, std::string_view value)>& entry) {
  // Per open collection: whether it is a mapping, and when a mapping has read
  // the key of an entry and waits for its value, that key.
  struct Frame {
    bool mapping = false;
    bool hasKey = false;
    bool keyIsScalar = false;
    std::string key;
  };
  std::vector<Frame> frames;
  std::map<std::string, std::string> scalarAnchors;
  utils::YamlEventReader events(text);

  // One complete node at the current level: a mapping's key or value, or an
  // element. Returns true when `entry` asks to stop.
  auto node = [&](const std::string* scalar) -> bool {
    if (frames.empty() || !frames.back().mapping) return false;
    Frame& top = frames.back();
    if (!top.hasKey) {
      top.hasKey = true;
      top.keyIsScalar = scalar != nullptr;
      top.key = scalar != nullptr ? *scalar : std::string();
      return false;
    }
    top.hasKey = false;
    return scalar != nullptr && top.keyIsScalar && entry(top.key, *scalar);
  };

  for (;;) {
    auto next = events.Next();
    if (!next) return std::unexpected(next.error());
    const yaml_event_t& event = **next;
    switch (event.type) {
      case YAML_STREAM_END_EVENT:
      case YAML_DOCUMENT_END_EVENT:
        return false;
      case YAML_SCALAR_EVENT: {
        const std::string value(Text(event.data.scalar.value, event.data.scalar.length));
        if (event.data.scalar.anchor != nullptr) scalarAnchors[std::string(Text(event.data.scalar.anchor))] = value;
        if (node(&value)) return true;
        break;
      }
      case YAML_ALIAS_EVENT: {
        const auto it = scalarAnchors.find(std::string(Text(event.data.alias.anchor)));
        if (node(it != scalarAnchors.end() ? &it->second : nullptr)) return true;
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT:
        frames.push_back(Frame{event.type == YAML_MAPPING_START_EVENT, false, false, {}});
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        frames.pop_back();
        node(nullptr);
        break;
      default:
        break;
    }
  }
}

bool PlainScalarIsTyped(std::string_view text) {
  if (IsNullWord(text) || BoolWord(text)) return true;
  static constexpr std::array<std::string_view, 16> kOldBooleans = {
      "y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO", "on", "On", "ON", "off", "Off", "OFF"};
  for (const std::string_view word : kOldBooleans) {
    if (text == word) return true;
  }
  if (text == "<<" || text == "=") return true;
  // Numbers, dates and times of either YAML version start with a digit, a sign
  // or a dot and hold nothing but these characters.
  const char first = text.front();
  if (!(IsDigit(first) || first == '-' || first == '+' || first == '.')) return false;
  for (const char c : text) {
    const bool numeric = IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' ||
                         c == ':' || c == '+' || c == '-' || c == ' ' || c == 'T';
    if (!numeric) return false;
  }
  return true;
}

}  // namespace corvel::bundle
