// The trees the bundler holds, compactly: the documents it reads and the
// bundle it builds. A tree is one flat vector of 16-byte nodes in document
// order (a node's subtree follows it), keys are interned and text is kept once
// in a store shared by all the trees of a bundle, so that a value copied from
// a document into the bundle copies its nodes, never its text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvel/bundle/document_tree.hpp"

namespace corvel::bundle {

using KeyId = std::uint32_t;
inline constexpr KeyId kNoKey = UINT32_MAX;

// Where a text lies in the store.
struct TextRef {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// Keys and scalar texts of the trees of one bundle. Text is never moved once
// kept, so views of it stay valid as long as the store. Its 32-bit offsets
// reach 4 GiB; the budget keeps what a bundle reads and writes to 64 MiB each,
// and a chunk leaves less than a slot unused.
class TextStore {
 public:
  TextRef Add(std::string_view text);
  std::string_view Get(TextRef ref) const {
    if (ref.length == 0) return {};
    return {slots_[ref.offset >> kSlotBits] + (ref.offset & kSlotMask), ref.length};
  }

  // One id per distinct key: a document of a million members has a few
  // thousand keys.
  KeyId Key(std::string_view text);
  // The id of `text` when some tree holds it as a key.
  std::optional<KeyId> FindKey(std::string_view text) const;
  std::string_view KeyText(KeyId key) const { return Get(keys_[key]); }

 private:
  static constexpr unsigned kSlotBits = 20;
  static constexpr std::uint32_t kSlotMask = (std::uint32_t{1} << kSlotBits) - 1;

  // Chunks of at least one slot (1 MiB); slot i holds the address of the
  // offset i << kSlotBits, so a text longer than a slot lies in one chunk too.
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<char*> slots_;
  std::uint32_t used_ = 0;  // of the last chunk
  std::uint32_t size_ = 0;  // of the last chunk
  std::vector<TextRef> keys_;
  std::unordered_map<std::string_view, KeyId> keyIds_;
};

enum class NodeType : std::uint8_t { Null, False, True, Integer, Unsigned, String, ExactNumber, Object, Array };

struct Node {
  KeyId key = kNoKey;  // as a member of an object
  NodeType type = NodeType::Null;
  // Objects and arrays: the nodes of the subtree (this one included) in the
  // low half, the members or elements in the high half. Strings and exact
  // numbers (every number but a 64-bit integer, as its text; see
  // number_text.hpp): their TextRef. Integers: their bits.
  std::uint64_t payload = 0;

  static Node Scalar(NodeType type, std::uint64_t payload = 0) { return Node{kNoKey, type, payload}; }
  static Node Text(NodeType type, TextRef ref) {
    return Scalar(type, (std::uint64_t{ref.length} << 32) | ref.offset);
  }
  static Node Int(std::int64_t value) { return Scalar(NodeType::Integer, std::bit_cast<std::uint64_t>(value)); }
  static Node Uint(std::uint64_t value) { return Scalar(NodeType::Unsigned, value); }

  bool IsObject() const { return type == NodeType::Object; }
  bool IsArray() const { return type == NodeType::Array; }
  bool IsContainer() const { return IsObject() || IsArray(); }
  bool IsString() const { return type == NodeType::String; }

  std::uint32_t Span() const { return IsContainer() ? static_cast<std::uint32_t>(payload) : 1; }
  std::uint32_t Count() const { return IsContainer() ? static_cast<std::uint32_t>(payload >> 32) : 0; }
  void SetShape(std::uint32_t span, std::uint32_t count) { payload = (std::uint64_t{count} << 32) | span; }
  TextRef Ref() const { return {static_cast<std::uint32_t>(payload), static_cast<std::uint32_t>(payload >> 32)}; }
  std::int64_t AsInt() const { return std::bit_cast<std::int64_t>(payload); }

  // The first child, and the node after this one's subtree (its next sibling).
  const Node* First() const { return this + 1; }
  const Node* Next() const { return this + Span(); }
};
static_assert(sizeof(Node) == 16);

// The members or elements of a container, in order.
class Children {
 public:
  explicit Children(const Node& node) : first_(node.First()), count_(node.Count()) {}
  class Iterator {
   public:
    Iterator(const Node* node, std::uint32_t left) : node_(node), left_(left) {}
    const Node& operator*() const { return *node_; }
    Iterator& operator++() {
      node_ = node_->Next();
      --left_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return left_ != other.left_; }

   private:
    const Node* node_;
    std::uint32_t left_;
  };
  Iterator begin() const { return {first_, count_}; }
  Iterator end() const { return {nullptr, 0}; }

 private:
  const Node* first_;
  std::uint32_t count_;
};

// The member `key` of `object`, or null; searched member by member.
const Node* FindMember(const Node& object, KeyId key);
// The element `index` of `array`, or null.
const Node* FindElement(const Node& array, std::size_t index);
// Whether `node` is `{$ref: <string>}` and nothing else.
bool IsPureReference(const Node& node, const TextStore& text);
// The `$ref` member of `object` when it holds a string, or null.
const Node* StringReference(const Node& object, const TextStore& text);

// Appends trees to a vector of nodes, a parser's events at a time: a node
// goes into the innermost open container, under the key given last when that
// is an object; a node appended with nothing open starts a tree of its own.
class NodeBuilder {
 public:
  NodeBuilder(std::vector<Node>& nodes, TextStore& text) : nodes_(nodes), text_(text) {}

  std::size_t Depth() const { return open_.size(); }
  // The key of the innermost object's next member.
  void Key(KeyId key) { key_ = key; }
  void Key(std::string_view key) { key_ = text_.Key(key); }
  void Add(Node node);
  void AddString(std::string_view text) { Add(Node::Text(NodeType::String, text_.Add(text))); }
  void Open(NodeType type);
  // Closes the innermost container. An object whose members may repeat a key
  // keeps each key at its first place with its last value.
  void Close(bool keysMayRepeat);
  // Appends a copy of the tree at `node` (of any vector).
  void Copy(const Node& node);
  // Opens again the object at `index`, the last tree appended, to add members.
  void Reopen(std::size_t index);
  // Applies YAML merge keys to the innermost open object: each member whose
  // value starts at one of `values` (the values of its `<<` keys) is replaced
  // by the members of that mapping, or of each mapping of that sequence in
  // order, that no member of the object itself nor an earlier merge gives.
  // False, and nothing changed, when such a value is anything else.
  bool MergeMembers(const std::vector<std::size_t>& values);

  std::vector<Node>& nodes() { return nodes_; }
  TextStore& text() { return text_; }

 private:
  struct Open {
    std::size_t index;
    std::uint32_t count;
  };
  void Placed();
  void KeepLastOfRepeated(std::size_t index);

  std::vector<Node>& nodes_;
  TextStore& text_;
  std::vector<struct Open> open_;
  KeyId key_ = kNoKey;
};

// The tree of one document read: its nodes, root first.
struct NodeTree {
  std::vector<Node> nodes;
  const Node& root() const { return nodes.front(); }
};

// The tree at `node` as the ordered JSON tree the rest of corvel reads.
Tree ToOrdered(const Node& node, const TextStore& text);
// A scalar node as an ordered JSON value.
Tree ScalarToOrdered(const Node& node, const TextStore& text);

}  // namespace corvel::bundle
