#include "corvel/bundle/yaml_reader.hpp"

#include <yaml.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvel::bundle {
namespace {

// Aliases may stand for large subtrees; copying them is bounded by the nodes
// the text itself holds plus this many, which stops "billion laughs" texts.
constexpr std::size_t kExtraAliasNodes = 1'000'000;

constexpr std::string_view kStringTag = "tag:yaml.org,2002:str";

std::string_view Text(const unsigned char* data, std::size_t length) {
  return {reinterpret_cast<const char*>(data), length};
}

std::string_view Text(const yaml_char_t* data) {
  return data == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(data));
}

// One libyaml parser over a text, handing out events one at a time.
class EventSource {
 public:
  explicit EventSource(std::string_view text) {
    ready_ = yaml_parser_initialize(&parser_) != 0;
    if (ready_) {
      yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
  }
  ~EventSource() {
    if (held_) yaml_event_delete(&event_);
    if (ready_) yaml_parser_delete(&parser_);
  }
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;

  // The next event, valid until the following call.
  vantle::Result<const yaml_event_t*> Next() {
    if (!ready_) return vantle::Fail("cannot start the YAML parser");
    if (held_) {
      yaml_event_delete(&event_);
      held_ = false;
    }
    if (yaml_parser_parse(&parser_, &event_) == 0) return vantle::Fail(Problem(), vantle::ErrorKind::Decode);
    held_ = true;
    return &event_;
  }

 private:
  std::string Problem() const {
    std::string message = parser_.problem != nullptr ? parser_.problem : "malformed YAML";
    if (parser_.context != nullptr) message = std::string(parser_.context) + ": " + message;
    return "line " + std::to_string(parser_.problem_mark.line + 1) + ", column " +
           std::to_string(parser_.problem_mark.column + 1) + ": " + message;
  }

  yaml_parser_t parser_{};
  yaml_event_t event_{};
  bool ready_ = false;
  bool held_ = false;
};

vantle::Error TooDeep() {
  return vantle::Error("nested deeper than " + std::to_string(kMaxDepth) + " levels", vantle::ErrorKind::Decode);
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
bool IsDecimalFloat(std::string_view text) {
  text = WithoutSign(text);
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (!AllOf(text.substr(i), IsDigit)) return false;
    i = text.size();
  }
  return i == text.size();
}

Tree Integer(const std::string& text, int base) {
  errno = 0;
  char* end = nullptr;
  if (text.front() != '-') {
    const unsigned long long value = std::strtoull(text.c_str(), &end, base);
    if (errno == 0 && *end == '\0') {
      if (value <= static_cast<unsigned long long>(INT64_MAX)) return static_cast<std::int64_t>(value);
      return static_cast<std::uint64_t>(value);
    }
  } else {
    const long long value = std::strtoll(text.c_str(), &end, base);
    if (errno == 0 && *end == '\0') return static_cast<std::int64_t>(value);
  }
  return std::strtod(text.c_str(), nullptr);
}

// A plain scalar typed by YAML 1.2's core schema; what is none of its types
// (including .inf and .nan, which the tree cannot hold) stays a string.
Tree TypedPlain(std::string_view text) {
  if (IsNullWord(text)) return nullptr;
  if (const auto b = BoolWord(text)) return *b;
  const std::string owned(text);
  if (IsDecimalInteger(text)) return Integer(owned, 10);
  if (text.size() > 2 && text.starts_with("0o") && AllOf(text.substr(2), IsOctal)) return Integer(owned.substr(2), 8);
  if (text.size() > 2 && text.starts_with("0x") && AllOf(text.substr(2), IsHex)) return Integer(owned.substr(2), 16);
  if (IsDecimalFloat(text)) return std::strtod(owned.c_str(), nullptr);
  return owned;
}

Tree ScalarValue(const yaml_event_t& event) {
  const auto& scalar = event.data.scalar;
  const std::string_view text = Text(scalar.value, scalar.length);
  const std::string_view tag = Text(scalar.tag);
  if (tag == kStringTag) return std::string(text);
  const bool plain = scalar.style == YAML_PLAIN_SCALAR_STYLE || scalar.style == YAML_ANY_SCALAR_STYLE;
  if (plain && (tag.empty() || tag != "!")) return TypedPlain(text);
  if (!tag.empty() && tag.starts_with("tag:yaml.org,2002:")) return TypedPlain(text);
  return std::string(text);
}

// Builds the tree of the first document from its events.
class TreeBuilder {
 public:
  vantle::Result<Tree> Build(EventSource& events) {
    for (;;) {
      auto next = events.Next();
      if (!next) return std::unexpected(next.error());
      const yaml_event_t& event = **next;
      switch (event.type) {
        case YAML_STREAM_END_EVENT:
        case YAML_DOCUMENT_END_EVENT:
          if (done_) return std::move(root_);
          if (event.type == YAML_STREAM_END_EVENT) return Tree(nullptr);  // an empty stream
          break;
        case YAML_SCALAR_EVENT: {
          ++nodes_;
          const std::string_view raw = Text(event.data.scalar.value, event.data.scalar.length);
          if (ExpectsKey()) {
            frames_.back().key = std::string(raw);
            frames_.back().hasKey = true;
            Remember(event.data.scalar.anchor, Tree(std::string(raw)), 1);
            break;
          }
          Tree value = ScalarValue(event);
          Remember(event.data.scalar.anchor, value, 1);
          Add(std::move(value));
          break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
          if (ExpectsKey()) return vantle::Fail("a mapping key is not a scalar", vantle::ErrorKind::Decode);
          if (frames_.size() >= static_cast<std::size_t>(kMaxDepth)) return std::unexpected(TooDeep());
          ++nodes_;
          const bool mapping = event.type == YAML_MAPPING_START_EVENT;
          const yaml_char_t* anchor = mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor;
          frames_.push_back(Frame{mapping ? Tree::object() : Tree::array(), mapping, {}, false,
                                  std::string(Text(anchor)), nodes_, {}});
          break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
          Frame frame = std::move(frames_.back());
          frames_.pop_back();
          if (!frame.anchor.empty()) anchors_[frame.anchor] = {frame.value, nodes_ - frame.firstNode + 1};
          Add(std::move(frame.value));
          break;
        }
        case YAML_ALIAS_EVENT: {
          const auto it = anchors_.find(std::string(Text(event.data.alias.anchor)));
          if (it == anchors_.end()) return vantle::Fail("an alias names no anchor", vantle::ErrorKind::Decode);
          copied_ += it->second.nodes;
          if (copied_ > nodes_ + kExtraAliasNodes) {
            return vantle::Fail("aliases expand to too many nodes", vantle::ErrorKind::Decode);
          }
          if (ExpectsKey()) {
            if (!it->second.value.is_string()) {
              return vantle::Fail("a mapping key is not a scalar", vantle::ErrorKind::Decode);
            }
            frames_.back().key = it->second.value.get<std::string>();
            frames_.back().hasKey = true;
            break;
          }
          Add(Tree(it->second.value));
          break;
        }
        default:
          break;
      }
    }
  }

 private:
  struct Frame {
    Tree value;
    bool mapping = false;
    std::string key;
    bool hasKey = false;
    std::string anchor;
    std::size_t firstNode = 0;
    std::unordered_set<std::string> keys;
  };
  struct Anchored {
    Tree value;
    std::size_t nodes = 0;
  };

  bool ExpectsKey() const { return !frames_.empty() && frames_.back().mapping && !frames_.back().hasKey; }

  void Remember(const yaml_char_t* anchor, const Tree& value, std::size_t nodes) {
    if (anchor != nullptr) anchors_[std::string(Text(anchor))] = {value, nodes};
  }

  void Add(Tree value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      done_ = true;
      return;
    }
    Frame& top = frames_.back();
    if (!top.mapping) {
      top.value.push_back(std::move(value));
      return;
    }
    // A key given twice keeps its first place and its last value.
    if (top.keys.insert(top.key).second) {
      AppendMember(top.value, std::move(top.key), std::move(value));
    } else {
      top.value[top.key] = std::move(value);
    }
    top.key.clear();
    top.hasKey = false;
  }

  std::vector<Frame> frames_;
  std::map<std::string, Anchored> anchors_;
  Tree root_;
  bool done_ = false;
  std::size_t nodes_ = 0;
  std::size_t copied_ = 0;
};

}  // namespace

vantle::Result<Tree> ReadYaml(std::string_view text) {
  EventSource events(text);
  return TreeBuilder().Build(events);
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
  EventSource events(text);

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
        if (frames.size() >= static_cast<std::size_t>(kMaxDepth)) return std::unexpected(TooDeep());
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
