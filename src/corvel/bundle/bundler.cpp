#include "corvel/bundle/bundler.hpp"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "corvel/bundle/json_scan.hpp"
#include "corvel/bundle/openapi_kinds.hpp"
#include "corvel/bundle/reference.hpp"
#include "corvel/bundle/yaml_reader.hpp"

namespace corvel::bundle {
namespace {

// Inlined fragments may be referenced many times over; the result may hold at
// most this many nodes more than the documents read.
constexpr std::size_t kExtraNodes = 4'000'000;

using Path = std::vector<std::string>;

struct Document {
  DocumentAddress address;
  Tree tree;
};

std::size_t CountNodes(const Tree& value) {
  std::size_t count = 1;
  if (value.is_structured()) {
    for (const auto& child : value) count += CountNodes(child);
  }
  return count;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Component names keep to letters, digits, ".", "-" and "_".
std::string ComponentName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    name.push_back(keep ? c : '_');
  }
  return name.empty() ? "component" : name;
}

std::string FileStem(const std::string& key) {
  std::string name = key.substr(key.find_last_of('/') + 1);
  if (const std::size_t query = name.find('?'); query != std::string::npos) name.erase(query);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

class Bundler {
 public:
  Bundler(DocumentSource& source, const Tree& root, const DocumentAddress& address, std::size_t rootBytes)
      : source_(source), flavour_(FlavourOf(root)), bytes_(rootBytes) {
    root_ = std::make_unique<Document>(Document{address, root});
    nodeLimit_ = CountNodes(root) + kExtraNodes;
    NoteTakenNames(root);
  }

  vantle::Result<std::optional<Tree>> Run() {
    Path path;
    auto result = Walk(*root_, root_->tree, Kind::Root, path);
    if (!result) return std::unexpected(result.error());
    while (!pending_.empty()) {
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      Path at = next.section;
      at.push_back(next.name);
      auto content = Walk(*next.document, *next.node, next.kind, at);
      if (!content) return std::unexpected(content.error());
      placed_.push_back({next.section, next.name, std::move(*content)});
    }
    if (!changed_) return std::optional<Tree>();
    for (Placed& placed : placed_) {
      if (auto stored = Store(*result, placed); !stored) return std::unexpected(stored.error());
    }
    return std::optional<Tree>(std::move(*result));
  }

 private:
  struct Placement {
    Path section;
    std::string name;
  };
  struct Pending {
    const Document* document;
    const Tree* node;
    Kind kind;
    Path section;
    std::string name;
  };
  struct Placed {
    Path section;
    std::string name;
    Tree content;
  };
  // The reference being followed, for messages about what it brings in.
  struct Following {
    std::string display;
    std::string ref;
  };

  vantle::Error Refusal(const std::string& display, std::string_view ref, std::string_view reason) const {
    return vantle::Error(display + ": $ref '" + std::string(ref) + "' " + std::string(reason));
  }
  vantle::Error Refusal(std::string_view reason) const {
    if (following_.empty()) return vantle::Error(root_->address.display + ": " + std::string(reason));
    return Refusal(following_.back().display, following_.back().ref, reason);
  }

  void NoteTakenNames(const Tree& root) {
    for (const Kind kind : {Kind::Schema, Kind::Response, Kind::Parameter, Kind::Example, Kind::RequestBody,
                            Kind::Header, Kind::SecurityScheme, Kind::Link, Kind::Callback}) {
      const auto section = ComponentSection(kind, flavour_);
      if (!section) continue;
      std::set<std::string>& taken = taken_[*section];
      if (const Tree* existing = FindPointer(root, *section); existing && existing->is_object()) {
        for (const auto& [name, value] : existing->items()) taken.insert(name);
      }
    }
  }

  std::string UniqueName(const Path& section, const DocumentAddress& address, const Path& pointer) {
    const std::string stem = ComponentName(FileStem(address.key));
    std::string base = stem;
    if (!pointer.empty()) {
      base = ComponentName(pointer.back());
      if (IsDigits(pointer.back())) {
        base = ComponentName((pointer.size() >= 2 ? pointer[pointer.size() - 2] : stem) + "_" + pointer.back());
      }
    }
    std::set<std::string>& taken = taken_[section];
    std::string name = base;
    if (taken.contains(name) && base != stem) name = stem + "_" + base;
    for (int n = 2; taken.contains(name); ++n) name = base + "_" + std::to_string(n);
    taken.insert(name);
    return name;
  }

  vantle::Result<Tree> Walk(const Document& document, const Tree& node, Kind kind, Path& at) {
    if (at.size() > static_cast<std::size_t>(kMaxDepth)) {
      return std::unexpected(Refusal("makes the document nest deeper than " + std::to_string(kMaxDepth) + " levels"));
    }
    if (++nodes_ > nodeLimit_) return std::unexpected(Refusal("makes the bundled document too large"));
    if (node.is_object()) {
      if (kind != Kind::Data) {
        if (const auto ref = node.find("$ref"); ref != node.end() && ref->is_string()) {
          return FollowReference(document, node, ref->get<std::string>(), kind, at);
        }
      }
      Tree out = Tree::object();
      for (const auto& [key, value] : node.items()) {
        at.push_back(key);
        auto child = Walk(document, value, ChildKind(kind, key, flavour_), at);
        at.pop_back();
        if (!child) return child;
        AppendMember(out, key, std::move(*child));
      }
      return out;
    }
    if (node.is_array()) {
      Tree out = Tree::array();
      const Kind element = ElementKind(kind);
      for (std::size_t i = 0; i < node.size(); ++i) {
        at.push_back(std::to_string(i));
        auto child = Walk(document, node[i], element, at);
        at.pop_back();
        if (!child) return child;
        out.push_back(std::move(*child));
      }
      return out;
    }
    return node;
  }

  // A reference object with `$ref` replaced by `target`, its other keys kept.
  Tree Pointing(const Tree& node, std::string target) const {
    Tree out = node;
    out["$ref"] = std::move(target);
    return out;
  }

  vantle::Result<Tree> FollowReference(const Document& document, const Tree& node, const std::string& ref, Kind kind,
                                       Path& at) {
    const ReferenceKind referenceKind = ClassifyReference(ref);
    const bool inRoot = &document == root_.get();
    if (referenceKind == ReferenceKind::Absolute) return node;
    if (referenceKind == ReferenceKind::SameDocument && inRoot) return node;

    auto parsed = ParseReference(ref);
    if (!parsed) return std::unexpected(Refusal(document.address.display, ref, parsed.error().message));

    const Document* target = &document;
    if (referenceKind == ReferenceKind::Relative) {
      auto located = source_.Locate(document.address, parsed->path);
      if (!located) return std::unexpected(Refusal(document.address.display, ref, located.error().message));
      if (!*located) return node;  // another server's document: left as it is
      auto loaded = Load(**located);
      if (!loaded) return std::unexpected(Refusal(document.address.display, ref, loaded.error().message));
      target = *loaded;
    }
    changed_ = true;

    const Tree* value = FindPointer(target->tree, parsed->pointer);
    if (value == nullptr) {
      return std::unexpected(Refusal(document.address.display, ref, "names a fragment that does not exist"));
    }
    if (target == root_.get()) return Pointing(node, PointerFragment(parsed->pointer));

    const std::string key = target->address.key + PointerFragment(parsed->pointer);
    if (const auto placed = placements_.find(key); placed != placements_.end()) {
      Path full = placed->second.section;
      full.push_back(placed->second.name);
      return Pointing(node, PointerFragment(full));
    }

    const Kind pointed = KindAtPointer(target->tree, parsed->pointer, flavour_);
    Kind effective = kind;
    if (!ComponentSection(kind, flavour_)) {
      if (ComponentSection(pointed, flavour_) || kind == Kind::Other) effective = pointed;
    }

    following_.push_back({document.address.display, ref});
    vantle::Result<Tree> result = Place(*target, *value, key, parsed->pointer, node, effective, at);
    following_.pop_back();
    return result;
  }

  vantle::Result<Tree> Place(const Document& target, const Tree& value, const std::string& key, const Path& pointer,
                             const Tree& node, Kind kind, Path& at) {
    if (const auto section = ComponentSection(kind, flavour_)) {
      // A reference that is itself an entry of the root's components section
      // becomes that entry; anywhere else the value gets a name of its own.
      Path entrySection(at.begin(), at.end() - (at.empty() ? 0 : 1));
      const bool isEntry = !at.empty() && entrySection == *section && node.size() == 1;
      if (isEntry) {
        placements_[key] = {*section, at.back()};
        return Walk(target, value, kind, at);
      }
      const std::string name = UniqueName(*section, target.address, pointer);
      placements_[key] = {*section, name};
      pending_.push_back({&target, &value, kind, *section, name});
      Path full = *section;
      full.push_back(name);
      return Pointing(node, PointerFragment(full));
    }

    // Placed where it is referenced. A fragment that contains a reference back
    // to itself points at the copy being built around it.
    if (const auto open = inlining_.find(key); open != inlining_.end()) {
      return Pointing(node, PointerFragment(open->second));
    }
    inlining_[key] = at;
    vantle::Result<Tree> content = Walk(target, value, kind, at);
    inlining_.erase(key);
    if (!content) return content;
    if (content->is_object()) {
      for (const auto& [name, sibling] : node.items()) {
        if (name != "$ref") (*content)[name] = sibling;
      }
    }
    return content;
  }

  vantle::Result<const Document*> Load(const DocumentAddress& address) {
    if (address.key == root_->address.key) return root_.get();
    if (const auto it = documents_.find(address.key); it != documents_.end()) return it->second.get();

    auto text = source_.Read(address, kMaxDocumentBytes - bytes_);
    if (!text) return std::unexpected(text.error());
    bytes_ += text->size();
    if (bytes_ > kMaxDocumentBytes) return vantle::Fail(OverBudgetReason());

    vantle::Result<Tree> tree = vantle::Fail("");
    if (address.format == DocumentFormat::Json) {
      tree = ReadJson(*text);
    } else {
      tree = ReadYaml(*text);
    }
    if (!tree) return vantle::Fail("names a file that does not parse: " + tree.error().message);
    if (!tree->is_object()) return vantle::Fail("names a file that does not hold a mapping");
    nodeLimit_ += CountNodes(*tree);
    auto document = std::make_unique<Document>(Document{address, std::move(*tree)});
    const Document* stored = document.get();
    documents_[address.key] = std::move(document);
    return stored;
  }

  vantle::Status Store(Tree& root, Placed& placed) {
    Tree* section = &root;
    for (const std::string& name : placed.section) {
      Tree& next = (*section)[name];
      if (next.is_null()) next = Tree::object();
      if (!next.is_object()) {
        return vantle::Fail(root_->address.display + ": '" + name + "' is not a mapping, so nothing can be placed in it");
      }
      section = &next;
    }
    (*section)[placed.name] = std::move(placed.content);
    return {};
  }

  DocumentSource& source_;
  Flavour flavour_;
  std::size_t bytes_;
  std::unique_ptr<Document> root_;
  std::map<std::string, std::unique_ptr<Document>> documents_;
  std::map<std::string, Placement> placements_;
  std::map<Path, std::set<std::string>> taken_;
  std::deque<Pending> pending_;
  std::vector<Placed> placed_;
  std::map<std::string, Path> inlining_;
  std::vector<Following> following_;
  std::size_t nodes_ = 0;
  std::size_t nodeLimit_ = 0;
  bool changed_ = false;
};

}  // namespace

vantle::Result<std::optional<Tree>> BundleTree(const Tree& root, const DocumentAddress& address,
                                               std::size_t rootBytes, DocumentSource& source) {
  return Bundler(source, root, address, rootBytes).Run();
}

}  // namespace corvel::bundle
