/*
 * Keeps text in append-only chunks, builds flat node trees from a run of open, add and close
 * calls, looks members up in them and turns them into ordered JSON values. A container's node is
 * written before its contents, and its span and count are filled in only by `Close`, so sibling
 * steps work only over closed subtrees. The rewriting steps, merging and dropping repeats,
 * therefore run on the innermost object while it still ends the vector, before any enclosing
 * container has taken its span.
 */
#include "corvel/bundle/compact_tree.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

#include "corvel/bundle/number_text.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace corvel::bundle {

// An empty text takes no room: it gets length 0, for which `Get` never looks at a slot.
TextRef TextStore::Add(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > size_ - used_) {
    // A new chunk of whole slots; what the last one has left is not used.
    const std::size_t slots = std::max<std::size_t>(1, (text.size() + kSlotMask) >> kSlotBits);
    // After a 10-byte text in slot 0, a text of 1.5 MiB rounds up to 2 slots: slots 1 and 2 point
    // into one new chunk, whose first offset is 3 MiB - 2 MiB = 1 MiB.
    chunks_.push_back(std::make_unique<char[]>(slots << kSlotBits));
    for (std::size_t i = 0; i < slots; ++i) slots_.push_back(chunks_.back().get() + (i << kSlotBits));
    used_ = 0;
    size_ = static_cast<std::uint32_t>(slots << kSlotBits);
  }
  // Offsets count whole slots, so the last chunk begins its own size before the end of all slots.
  const std::size_t chunkStart = (slots_.size() << kSlotBits) - size_;
  std::memcpy(slots_[chunkStart >> kSlotBits] + used_, text.data(), text.size());
  const TextRef ref{static_cast<std::uint32_t>(chunkStart + used_), static_cast<std::uint32_t>(text.size())};
  used_ += static_cast<std::uint32_t>(text.size());
  return ref;
}

KeyId TextStore::Key(std::string_view text) {
  if (const auto known = keyIds_.find(text); known != keyIds_.end()) return known->second;
  const TextRef ref = Add(text);
  const auto id = static_cast<KeyId>(keys_.size());
  keys_.push_back(ref);
  // The map's key must view the stored copy, since the caller's `text` may not outlive this call.
  keyIds_.emplace(Get(ref), id);
  return id;
}

// Looks up without interning, so a search for a key that no tree has leaves the store unchanged.
std::optional<KeyId> TextStore::FindKey(std::string_view text) const {
  if (const auto known = keyIds_.find(text); known != keyIds_.end()) return known->second;
  return std::nullopt;
}

const Node* FindMember(const Node& object, KeyId key) {
  for (const Node& member : Children(object)) {
    if (member.key == key) return &member;
  }
  return nullptr;
}

const Node* FindElement(const Node& array, std::size_t index) {
  if (index >= array.Count()) return nullptr;
  const Node* element = array.First();
  // `Next` jumps over a whole subtree, so the cost grows with `index` and not with the size of the
  // elements passed.
  for (std::size_t i = 0; i < index; ++i) element = element->Next();
  return element;
}

const Node* StringReference(const Node& object, const TextStore& text) {
  if (!object.IsObject()) return nullptr;
  const auto ref = text.FindKey("$ref");
  // A key never interned can be in no tree of this store, which spares the search through the
  // members.
  if (!ref) return nullptr;
  const Node* member = FindMember(object, *ref);
  return member != nullptr && member->IsString() ? member : nullptr;
}

bool IsPureReference(const Node& node, const TextStore& text) {
  return node.IsObject() && node.Count() == 1 && StringReference(node, text) != nullptr;
}

// Counts the node just added in its parent and forgets the key, so that an array element added
// next does not inherit it.
void NodeBuilder::Placed() {
  if (!open_.empty()) ++open_.back().count;
  key_ = kNoKey;
}

void NodeBuilder::Add(Node node) {
  node.key = key_;
  nodes_.push_back(node);
  Placed();
}

void NodeBuilder::Open(NodeType type) {
  Add(Node::Scalar(type));
  // Pushed only after `Add`, so the container is counted in its parent and not in itself.
  open_.push_back({nodes_.size() - 1, 0});
}

void NodeBuilder::Close(bool keysMayRepeat) {
  // `struct` is needed here because the method `Open` hides the type of the same name.
  const struct Open top = open_.back();
  open_.pop_back();
  Node& node = nodes_[top.index];
  // For `{a: 1, b: [2]}` the four nodes are object, 1, array, 2: the array closes with span 4 - 2
  // = 2 and count 1, the object with span 4 and count 2.
  node.SetShape(static_cast<std::uint32_t>(nodes_.size() - top.index), top.count);
  if (keysMayRepeat && node.IsObject()) KeepLastOfRepeated(top.index);
}

void NodeBuilder::Copy(const Node& node) {
  const std::uint32_t span = node.Span();
  const std::size_t at = nodes_.size();
  // `node` may lie in this very vector, which making room moves.
  const bool inside = !nodes_.empty() && &node >= nodes_.data() && &node < nodes_.data() + at;
  const std::size_t offset = inside ? static_cast<std::size_t>(&node - nodes_.data()) : 0;
  // With all the room made first, no `push_back` below reallocates, so `from` stays valid while
  // the vector is copied into itself.
  nodes_.reserve(at + span);
  const Node* from = inside ? nodes_.data() + offset : &node;
  for (std::uint32_t i = 0; i < span; ++i) nodes_.push_back(from[i]);
  // The copied root still carries the key it had at its source; the pending key replaces it, while
  // the nodes below keep theirs.
  nodes_[at].key = key_;
  Placed();
}

void NodeBuilder::Reopen(std::size_t index) {
  const Node& node = nodes_[index];
  // Starts from the present count, so `Close` ends with old and new members together. The object
  // was counted in its parent when first added and is not counted again.
  open_.push_back({index, node.Count()});
}

bool NodeBuilder::MergeMembers(const std::vector<std::size_t>& values) {
  struct Open& top = open_.back();
  const std::size_t index = top.index;
  auto isMerge = [&values](std::size_t at) { return std::find(values.begin(), values.end(), at) != values.end(); };
  std::vector<std::size_t> starts;
  for (std::size_t at = index + 1; at < nodes_.size(); at += nodes_[at].Span()) starts.push_back(at);
  // The object's own keys win wherever they stand; then the merged mappings in order.
  std::unordered_set<KeyId> taken;
  for (const std::size_t at : starts) {
    if (!isMerge(at)) taken.insert(nodes_[at].key);
  }
  // Every merge value is checked before anything is rewritten, which is what lets a refusal leave
  // the object unchanged.
  for (const std::size_t at : starts) {
    if (!isMerge(at)) continue;
    const Node& value = nodes_[at];
    if (value.IsArray()) {
      for (const Node& element : Children(value)) {
        if (!element.IsObject()) return false;
      }
    } else if (!value.IsObject()) {
      return false;
    }
  }
  std::vector<Node> members;
  std::uint32_t count = 0;
  auto append = [&members, &count](const Node& member) {
    members.insert(members.end(), &member, &member + member.Span());
    ++count;
  };
  auto mergeFrom = [&](const Node& mapping) {
    for (const Node& member : Children(mapping)) {
      // The first to give a key wins: `{a: 1, <<: [{a: 2, b: 3}, {b: 4, c: 5}]}` becomes a: 1, b:
      // 3, c: 5.
      if (taken.insert(member.key).second) append(member);
    }
  };
  for (const std::size_t at : starts) {
    const Node& node = nodes_[at];
    if (!isMerge(at)) {
      append(node);
    } else if (node.IsObject()) {
      mergeFrom(node);
    } else {
      for (const Node& element : Children(node)) mergeFrom(element);
    }
  }
  // The members were gathered apart because their sources lie in the part cut off here.
  nodes_.resize(index + 1);
  nodes_.insert(nodes_.end(), members.begin(), members.end());
  // Only the open entry needs the new count; the node gets its shape when the object is closed.
  top.count = count;
  return true;
}

// The object at `index` ends the vector. Repeated keys are rare; an object
// with none is left as it is.
void NodeBuilder::KeepLastOfRepeated(std::size_t index) {
  const Node& object = nodes_[index];
  const std::uint32_t count = object.Count();
  std::vector<std::size_t> starts;
  starts.reserve(count);
  for (std::size_t at = index + 1; at < nodes_.size(); at += nodes_[at].Span()) starts.push_back(at);
  // The member that keeps each member's place: the first with its key.
  std::vector<std::size_t> firstOf(count);
  bool repeated = false;
  std::unordered_map<KeyId, std::size_t> seen;
  for (std::size_t i = 0; i < count; ++i) {
    firstOf[i] = i;
    // Up to 8 members are compared pairwise, which avoids filling a hash map for small objects.
    if (count <= 8) {
      for (std::size_t j = 0; j < i; ++j) {
        if (nodes_[starts[j]].key == nodes_[starts[i]].key) {
          firstOf[i] = firstOf[j];
          break;
        }
      }
    } else {
      // `try_emplace` leaves an existing entry alone, so this yields the index of the first member
      // with the key.
      firstOf[i] = seen.try_emplace(nodes_[starts[i]].key, i).first->second;
    }
    repeated = repeated || firstOf[i] != i;
  }
  if (!repeated) return;
  std::vector<std::size_t> last(count);
  // Later members overwrite earlier ones: for keys a, b, a, `firstOf` is 0, 1, 0 and `last[0]`
  // ends as 2, so the third member's value is written in first place, followed by b.
  for (std::size_t i = 0; i < count; ++i) last[firstOf[i]] = i;
  std::vector<Node> members;
  std::uint32_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (firstOf[i] != i) continue;
    ++kept;
    const std::size_t from = starts[last[i]];
    members.insert(members.end(), nodes_.begin() + static_cast<std::ptrdiff_t>(from),
                   nodes_.begin() + static_cast<std::ptrdiff_t>(from + nodes_[from].Span()));
  }
  nodes_.resize(index + 1);
  nodes_.insert(nodes_.end(), members.begin(), members.end());
  // The added 1 is the object's own node, which every span includes.
  nodes_[index].SetShape(static_cast<std::uint32_t>(members.size() + 1), kept);
}

namespace {

// A number as the JSON encoder writes it: its JSON text, or, for a special
// float, the double it stands for (a bundle written as JSON refuses one
// before it gets here; a tree read for its values holds it as such).
Tree NumberToOrdered(std::string_view text) {
  if (const std::optional<std::string> json = JsonNumberText(text)) return vantle::json::ExactNumber(*json);
  if (text == ".nan") return std::numeric_limits<double>::quiet_NaN();
  // Whatever is neither a JSON number nor `.nan` is taken for an infinity, with its sign read from
  // the first character.
  return text.starts_with('-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

}  // namespace

Tree ScalarToOrdered(const Node& node, const TextStore& text) {
  switch (node.type) {
    case NodeType::Null: return nullptr;
    case NodeType::False: return false;
    case NodeType::True: return true;
    case NodeType::Integer: return node.AsInt();
    case NodeType::Unsigned: return node.payload;
    case NodeType::String: return std::string(text.Get(node.Ref()));
    case NodeType::ExactNumber: return NumberToOrdered(text.Get(node.Ref()));
    // Containers come back empty; `ToOrdered` fills them.
    case NodeType::Object: return Tree::object();
    case NodeType::Array: return Tree::array();
  }
  return nullptr;
}

// Recurses once per level of nesting. A member's key is read by its parent's loop, so a key on the
// starting node has no effect.
Tree ToOrdered(const Node& node, const TextStore& text) {
  Tree out = ScalarToOrdered(node, text);
  if (node.IsObject()) {
    vantle::json::ReserveMembers(out, node.Count());
    for (const Node& member : Children(node)) AppendMember(out, std::string(text.KeyText(member.key)), ToOrdered(member, text));
  } else if (node.IsArray()) {
    out.get_ref<Tree::array_t&>().reserve(node.Count());
    for (const Node& element : Children(node)) out.push_back(ToOrdered(element, text));
  }
  return out;
}

}  // namespace corvel::bundle
