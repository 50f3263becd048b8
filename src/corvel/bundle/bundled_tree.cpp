/*
 * Joins the walked root with the components placed under it, without touching the nodes
 * themselves. Place records additions in extensions keyed by node address; Find and Send then read
 * nodes and extensions together, as if they were one tree. The addresses hold because `nodes_` is
 * not changed after construction, and moving a vector keeps its buffer. Place the components
 * first, then look up or send.
 */
#include "corvel/bundle/bundled_tree.hpp"

namespace corvel::bundle {

const Extension::Addition* Extension::Find(std::string_view name) const {
  const auto it = byName.find(name);
  return it == byName.end() ? nullptr : &added[it->second];
}

// The reference returned points into `added`, so it is good only until the next entry is added.
Extension::Addition& Extension::Add(std::string name) {
  added.push_back({std::move(name), nullptr, nullptr});
  // The names of `added` move with their vector: the index is made anew.
  byName.clear();
  for (std::size_t i = 0; i < added.size(); ++i) byName.emplace(added[i].name, i);
  return added.back();
}

const Extension* BundledTree::ExtensionOf(const Node& node) const {
  if (extensions_.empty()) return nullptr;
  const auto it = extensions_.find(&node);
  return it == extensions_.end() ? nullptr : &it->second;
}

vantle::Status BundledTree::Place(const std::vector<std::string>& section,
                                  const std::vector<std::pair<std::string, std::size_t>>& entries) {
  const Node* node = &nodes_.front();
  Extension* extension = &extensions_[node];
  for (const std::string& name : section) {
    const Node* member = nullptr;
    if (node != nullptr && node->IsObject()) {
      if (const auto key = text_.FindKey(name)) member = FindMember(*node, *key);
    }
    if (member != nullptr) {
      // A null there becomes the mapping; anything else is in the way.
      if (!member->IsObject() && member->type != NodeType::Null) return vantle::Fail(name);
      node = member;
      extension = &extensions_[member];
      continue;
    }
    // An earlier call may have made this mapping: `components`, made for schemas, is used again
    // for responses.
    Extension::Addition* made = extension->Find(name);
    if (made == nullptr) {
      made = &extension->Add(name);
      made->mapping = std::make_unique<Extension>();
    }
    // A made mapping has no node in the root, so the names below it are looked up among additions
    // alone.
    node = nullptr;
    extension = made->mapping.get();
  }
  extension->added.reserve(extension->added.size() + entries.size());
  // A null `mapping` marks a placed component, which SendAdded tells from a made section by its
  // `value`.
  for (const auto& [name, position] : entries) extension->added.push_back({name, &nodes_[position], nullptr});
  extension->byName.reserve(extension->added.size());
  for (std::size_t i = extension->byName.size(); i < extension->added.size(); ++i) {
    extension->byName.emplace(extension->added[i].name, i);
  }
  return {};
}

// Goes down one token at a time; an empty pointer gives the root. If the root has `components` but
// no `schemas`, the pointer to a placed `Cat` passes a node with an extension, then an extension
// alone, and ends at a node alone.
BundledPlace BundledTree::Find(const std::vector<std::string>& pointer, MemberIndex& index) const {
  BundledPlace place{&nodes_.front(), ExtensionOf(nodes_.front())};
  for (const std::string& token : pointer) {
    BundledPlace next;
    if (place.node != nullptr && place.node->IsContainer()) {
      next.node = FindPointer(*place.node, {token}, text_, index);
    }
    // A member the node itself holds comes before an addition of the same name.
    if (next.node != nullptr) {
      next.extension = ExtensionOf(*next.node);
    } else if (place.extension != nullptr) {
      if (const Extension::Addition* added = place.extension->Find(token)) {
        next.node = added->value;
        next.extension = added->mapping.get();
      }
    }
    // The empty place tells the caller that the pointer leads nowhere.
    if (!next.found()) return next;
    place = next;
  }
  return place;
}

bool BundledTree::IsPureReference(const BundledPlace& place) const {
  // An extended place is written as a mapping, so it does not count as a bare reference even if
  // its node is one.
  return place.extension == nullptr && place.node != nullptr && bundle::IsPureReference(*place.node, text_);
}

bool BundledTree::Send(TreeSink& sink) const { return Send(nodes_.front(), ExtensionOf(nodes_.front()), 0, sink); }

// Extensions are made for the root and the mappings of its sections' paths,
// two levels at most: deeper nodes are not looked up.
bool BundledTree::Send(const Node& node, const Extension* extension, int depth, TreeSink& sink) const {
  // A null with an extension goes out as a mapping, because Place accepts a null where a section
  // belongs.
  if (node.IsObject() || (extension != nullptr && node.type == NodeType::Null)) {
    if (!sink.StartMapping()) return false;
    for (const Node& member : Children(node)) {
      if (!sink.Key(text_.KeyText(member.key))) return false;
      // The root at depth 0 looks up `components`, which at depth 1 looks up `schemas`; at depth 2
      // the lookups stop.
      if (!Send(member, depth < 2 ? ExtensionOf(member) : nullptr, depth + 1, sink)) return false;
    }
    if (extension != nullptr && !SendAdded(*extension, sink)) return false;
    return sink.EndMapping();
  }
  if (node.IsArray()) {
    if (!sink.StartSequence()) return false;
    for (const Node& element : Children(node)) {
      // Place steps only through members of mappings, so a sequence element has no extension.
      if (!Send(element, nullptr, depth + 1, sink)) return false;
    }
    return sink.EndSequence();
  }
  return sink.Scalar(node);
}

bool BundledTree::SendAdded(const Extension& extension, TreeSink& sink) const {
  for (const Extension::Addition& added : extension.added) {
    if (!sink.Key(added.name)) return false;
    if (added.value != nullptr) {
      // Depth 3 is past the lookup limit, so a placed tree is sent from its nodes alone.
      if (!Send(*added.value, nullptr, 3, sink)) return false;
    } else {
      if (!sink.StartMapping() || !SendAdded(*added.mapping, sink) || !sink.EndMapping()) return false;
    }
  }
  return true;
}

namespace {

// Builds the ordered JSON tree of what it is sent.
class OrderedSink : public TreeSink {
 public:
  explicit OrderedSink(const TextStore& text) : text_(text) {}
  bool StartMapping() override {
    nodes_.OpenObject();
    return true;
  }
  bool EndMapping() override {
    // Mappings and sequences close by the same call, so starts and ends must arrive nested, as
    // Send gives them.
    nodes_.Close();
    return true;
  }
  bool StartSequence() override {
    nodes_.OpenArray();
    return true;
  }
  bool EndSequence() override {
    nodes_.Close();
    return true;
  }
  bool Key(std::string_view key) override {
    nodes_.Key(std::string(key));
    return true;
  }
  bool Scalar(const Node& node) override {
    nodes_.Add(ScalarToOrdered(node, text_));
    return true;
  }
  // Moves the tree out, so call it once, after the walk has ended.
  Tree Take() { return std::move(nodes_.Root()); }

 private:
  const TextStore& text_;
  OpenNodes nodes_;
};

}  // namespace

Tree ToOrdered(const BundledTree& bundle) {
  OrderedSink sink(bundle.text());
  // The answer can be ignored: each step of OrderedSink returns true, so the walk runs to its end.
  bundle.Send(sink);
  return sink.Take();
}

}  // namespace corvel::bundle
