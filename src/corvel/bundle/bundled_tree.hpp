// The bundled document as the bundler leaves it: the root as walked, and the
// components placed under its sections, which are added at the end of those
// sections (made where the root has none) as the document is read or written,
// rather than copied into the root's tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corvel/bundle/compact_tree.hpp"
#include "corvel/bundle/reference.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// What the bundle adds at the end of one mapping of the root: placed
// components, or mappings it makes (a section the root does not have).
struct Extension {
  struct Addition {
    std::string name;
    const Node* value = nullptr;           // a placed component
    std::unique_ptr<Extension> mapping;    // else a mapping made for a section
  };
  std::vector<Addition> added;
  std::unordered_map<std::string_view, std::size_t> byName;  // into `added`

  const Addition* Find(std::string_view name) const;
  Addition* Find(std::string_view name) { return const_cast<Addition*>(std::as_const(*this).Find(name)); }
  Addition& Add(std::string name);
};

// A place of the bundled document: a node of the walked trees, the mapping
// the bundle extends it to (a null of the root turned mapping, or one made),
// or both.
struct BundledPlace {
  const Node* node = nullptr;
  const Extension* extension = nullptr;
  bool found() const { return node != nullptr || extension != nullptr; }
  bool IsMapping() const { return extension != nullptr || (node != nullptr && node->IsObject()); }
};

// Receives a tree, one step at a time; answering false stops the walk.
class TreeSink {
 public:
  virtual ~TreeSink() = default;
  virtual bool StartMapping() = 0;
  virtual bool EndMapping() = 0;
  virtual bool StartSequence() = 0;
  virtual bool EndSequence() = 0;
  virtual bool Key(std::string_view key) = 0;
  virtual bool Scalar(const Node& node) = 0;
};

class BundledTree {
 public:
  BundledTree(std::vector<Node> nodes, const TextStore& text) : nodes_(std::move(nodes)), text_(text) {}

  // Adds `entries` (names and the positions of their trees in the nodes) at
  // the end of the mapping at `section`, made where missing. The error is the
  // name of what is in the way, not a mapping.
  vantle::Status Place(const std::vector<std::string>& section,
                       const std::vector<std::pair<std::string, std::size_t>>& entries);

  // The place `pointer` names, when there is one.
  BundledPlace Find(const std::vector<std::string>& pointer, MemberIndex& index) const;
  // The place of the node at `position`.
  BundledPlace At(std::size_t position) const { return {&nodes_[position], ExtensionOf(nodes_[position])}; }
  // Whether `place` is a reference object and nothing else.
  bool IsPureReference(const BundledPlace& place) const;

  // Hands the whole document to `sink`; false when the sink stopped it.
  bool Send(TreeSink& sink) const;

  const TextStore& text() const { return text_; }

 private:
  const Extension* ExtensionOf(const Node& node) const;
  bool Send(const Node& node, const Extension* extension, int depth, TreeSink& sink) const;
  bool SendAdded(const Extension& extension, TreeSink& sink) const;

  std::vector<Node> nodes_;
  const TextStore& text_;
  std::unordered_map<const Node*, Extension> extensions_;
};

// The bundled document as an ordered JSON tree.
Tree ToOrdered(const BundledTree& bundle);

}  // namespace corvel::bundle
