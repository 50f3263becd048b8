#include "corvel/bundle/bundler.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvel/bundle/json_scan.hpp"
#include "corvel/bundle/openapi_kinds.hpp"
#include "corvel/bundle/reference.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_encoder.hpp"
#include "hostlib/platform/path_rules.hpp"

namespace corvel::bundle {
namespace {

using Path = std::vector<std::string>;

struct Document {
  DocumentAddress address;
  Tree tree;
};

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

// The last element of a document's key, a URL or a file path with the
// system's separators, without its query and extension.
std::string FileStem(const std::string& key) {
  std::size_t start = key.size();
  while (start > 0 && key[start - 1] != '/' && !vantle::platform::IsPathSeparator(key[start - 1])) --start;
  std::string name = key.substr(start);
  if (const std::size_t query = name.find('?'); query != std::string::npos) name.erase(query);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The bytes a scalar adds to the written document, at the least.
std::size_t ScalarBytes(const Tree& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().size();
  if (const auto text = vantle::json::ExactNumberText(value)) return text->size();
  return 1;
}

// A reference object and nothing else: following it adds nothing of its own.
bool IsPureReference(const Tree& node) {
  if (!node.is_object() || node.size() != 1) return false;
  const auto ref = node.find("$ref");
  return ref != node.end() && ref->is_string();
}

class Bundler {
 public:
  Bundler(DocumentSource& source, Tree root, const DocumentAddress& address, Budget& budget)
      : source_(source), budget_(budget) {
    flavour_ = FlavourOf(root);
    root_ = std::make_unique<Document>(Document{address, std::move(root)});
    NoteTakenNames(root_->tree);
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
      following_.push_back(next.origin);
      auto content = Walk(*next.document, *next.node, next.kind, at);
      following_.pop_back();
      if (!content) return std::unexpected(content.error());
      placed_.push_back({next.section, next.name, std::move(*content)});
    }
    if (!changed_) return std::optional<Tree>();
    if (auto stored = StorePlaced(*result); !stored) return std::unexpected(stored.error());
    if (auto acyclic = RefuseEmptyCycles(*result); !acyclic) return std::unexpected(acyclic.error());
    return std::optional<Tree>(std::move(*result));
  }

 private:
  struct Placement {
    Path section;
    std::string name;
  };
  // The reference being followed, for messages about what it brings in.
  struct Following {
    std::string display;
    std::string ref;
  };
  struct Pending {
    const Document* document;
    const Tree* node;
    Kind kind;
    Path section;
    std::string name;
    Following origin;
  };
  struct Placed {
    Path section;
    std::string name;
    Tree content;
  };
  // A place of the bundled document that a followed reference made a bare
  // reference, and the reference that did it.
  struct BareReference {
    Path at;
    Following origin;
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

  // Charges one node of the bundled document and the bytes it adds.
  vantle::Status Charge(std::size_t bytes) {
    if (auto charged = budget_.ChargeNodes(1); !charged) return std::unexpected(Refusal(charged.error().message));
    if (auto charged = budget_.ChargeOutput(bytes); !charged) return std::unexpected(Refusal(charged.error().message));
    return {};
  }

  // Charges a copy of `value` before it is made: a reference's siblings, or a
  // reference left as it is, may be copied as often as a fragment is inlined.
  vantle::Status ChargeCopy(const Tree& value) {
    std::vector<const Tree*> stack{&value};
    while (!stack.empty()) {
      const Tree* node = stack.back();
      stack.pop_back();
      if (auto charged = Charge(ScalarBytes(*node)); !charged) return charged;
      if (node->is_object()) {
        for (const auto& [key, child] : node->items()) {
          if (auto charged = budget_.ChargeOutput(key.size()); !charged) {
            return std::unexpected(Refusal(charged.error().message));
          }
          stack.push_back(&child);
        }
      } else if (node->is_array()) {
        for (const Tree& child : *node) stack.push_back(&child);
      }
    }
    return {};
  }

  vantle::Result<Tree> Copy(const Tree& value) {
    if (auto charged = ChargeCopy(value); !charged) return std::unexpected(charged.error());
    return value;
  }

  vantle::Result<Tree> Walk(const Document& document, const Tree& node, Kind kind, Path& at) {
    // References followed into each other nest the walk as values do, whether
    // or not the bundled document nests there.
    if (at.size() > static_cast<std::size_t>(kMaxDepth)) {
      return std::unexpected(Refusal("makes the document nest deeper than " + std::to_string(kMaxDepth) + " levels"));
    }
    if (at.size() + following_.size() > static_cast<std::size_t>(kMaxDepth)) {
      return std::unexpected(Refusal("makes the document nest deeper than " + std::to_string(kMaxDepth) +
                                     " levels, counting the references followed"));
    }
    if (node.is_object()) {
      if (kind != Kind::Data) {
        if (const auto ref = node.find("$ref"); ref != node.end() && ref->is_string()) {
          return FollowReference(document, node, kind, at);
        }
      }
      if (auto charged = Charge(0); !charged) return std::unexpected(charged.error());
      Tree out = Tree::object();
      ReserveMembers(out, node.size());
      for (const auto& [key, value] : node.items()) {
        if (auto charged = budget_.ChargeOutput(key.size()); !charged) {
          return std::unexpected(Refusal(charged.error().message));
        }
        at.push_back(key);
        auto child = Walk(document, value, ChildKind(kind, key, flavour_), at);
        at.pop_back();
        if (!child) return child;
        AppendMember(out, key, std::move(*child));
      }
      return out;
    }
    if (node.is_array()) {
      if (auto charged = Charge(0); !charged) return std::unexpected(charged.error());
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
    if (auto charged = Charge(ScalarBytes(node)); !charged) return std::unexpected(charged.error());
    return node;
  }

  // A reference object with `$ref` replaced by `target`, its other keys kept.
  vantle::Result<Tree> Pointing(const Tree& node, std::string target) {
    auto out = Copy(node);
    if (out) (*out)["$ref"] = std::move(target);
    return out;
  }

  // Follows the reference object `start` found at `at` in `from`. A chain of
  // bare references (`a: {$ref: '#/b'}`, `b: {$ref: '#/c'}`, ...) is followed
  // hop by hop in this loop, however long: only content is walked, so the
  // stack grows with the content's nesting, never with the chain's length.
  vantle::Result<Tree> FollowReference(const Document& from, const Tree& start, Kind kind, Path& at) {
    const Document* document = &from;
    const Tree* node = &start;
    std::vector<std::string> opened;  // fragments this chain is inlining
    bool startInlined = false;
    bool followed = false;  // whether the result comes from another place than `start`
    following_.push_back({});
    vantle::Result<Tree> result = vantle::Fail("");
    for (bool hopped = false;; hopped = true) {
      const std::string ref = (*node)["$ref"].get<std::string>();
      following_.back() = {document->address.display, ref};
      Hop hop = NextHop(*document, *node, ref, kind, at);
      followed = followed || hop.followed;
      if (!hopped && hop.inlined) startInlined = true;
      if (hop.result) {
        result = std::move(*hop.result);
        break;
      }
      if (hop.inlined) opened.push_back(hop.key);
      document = hop.target;
      node = hop.value;
      kind = hop.kind;
    }
    for (const std::string& key : opened) inlining_.erase(key);
    following_.pop_back();
    if (!result) return result;

    if (startInlined && result->is_object()) {
      ReserveMembers(*result, start.size() - 1);
      for (const auto& [name, sibling] : start.items()) {
        if (name == "$ref") continue;
        auto copy = Copy(sibling);
        if (!copy) return copy;
        (*result)[name] = std::move(*copy);
      }
    }
    if (followed && IsPureReference(*result)) {
      bareReferences_.push_back({at, {from.address.display, start["$ref"].get<std::string>()}});
    }
    return result;
  }

  // One step of a chain: the result when the chain ends here, else the bare
  // reference to follow next.
  struct Hop {
    std::optional<vantle::Result<Tree>> result;
    const Document* target = nullptr;
    const Tree* value = nullptr;
    Kind kind = Kind::Other;
    std::string key;
    bool inlined = false;   // placed where it is referenced, so the siblings of `start` go with it
    bool followed = false;  // the reference led somewhere (it is not left as it is)
  };

  Hop NextHop(const Document& document, const Tree& node, const std::string& ref, Kind kind, Path& at) {
    bool followed = false;
    auto done = [&followed](vantle::Result<Tree> result) {
      Hop hop;
      hop.result = std::move(result);
      hop.followed = followed;
      return hop;
    };
    auto refused = [&](std::string_view reason) {
      return done(std::unexpected(Refusal(document.address.display, ref, reason)));
    };

    const ReferenceKind referenceKind = ClassifyReference(ref);
    const bool inRoot = &document == root_.get();
    if (referenceKind == ReferenceKind::Absolute) return done(Copy(node));
    if (referenceKind == ReferenceKind::SameDocument && inRoot) return done(Copy(node));

    auto parsed = ParseReference(ref);
    if (!parsed) return refused(parsed.error().message);

    const Document* target = &document;
    if (referenceKind == ReferenceKind::Relative) {
      auto located = Locate(document, parsed->path);
      if (!located) return refused(located.error().message);
      if (!*located) return done(Copy(node));  // another server's document: left as it is
      auto loaded = Load(**located);
      if (!loaded) return refused(loaded.error().message);
      target = *loaded;
    }
    changed_ = true;
    followed = true;

    const Tree* value = FindPointer(target->tree, parsed->pointer, &index_);
    if (value == nullptr) return refused("names a fragment that does not exist");
    if (target == root_.get()) return done(Pointing(node, PointerFragment(parsed->pointer)));

    const std::string key = target->address.key + PointerFragment(parsed->pointer);
    if (const auto placed = placements_.find(key); placed != placements_.end()) {
      Path full = placed->second.section;
      full.push_back(placed->second.name);
      return done(Pointing(node, PointerFragment(full)));
    }

    const Kind pointed = KindAtPointer(target->tree, parsed->pointer, flavour_, &index_);
    Kind effective = kind;
    if (!ComponentSection(kind, flavour_)) {
      if (ComponentSection(pointed, flavour_) || kind == Kind::Other) effective = pointed;
    }
    // A bare reference found where content goes is the next hop of the chain.
    const bool next = effective != Kind::Data && IsPureReference(*value);
    auto onward = [&](bool inlined) {
      Hop hop;
      hop.followed = true;
      hop.target = target;
      hop.value = value;
      hop.kind = effective;
      hop.key = key;
      hop.inlined = inlined;
      return hop;
    };

    if (const auto section = ComponentSection(effective, flavour_)) {
      // A reference that is itself an entry of the root's components section
      // becomes that entry; anywhere else the value gets a name of its own.
      Path entrySection(at.begin(), at.end() - (at.empty() ? 0 : 1));
      const bool isEntry = !at.empty() && entrySection == *section && node.size() == 1;
      if (isEntry) {
        placements_[key] = {*section, at.back()};
        if (next) return onward(false);
        return done(Walk(*target, *value, effective, at));
      }
      const std::string name = UniqueName(*section, target->address, parsed->pointer);
      placements_[key] = {*section, name};
      pending_.push_back({target, value, effective, *section, name, following_.back()});
      Path full = *section;
      full.push_back(name);
      return done(Pointing(node, PointerFragment(full)));
    }

    // Placed where it is referenced. A fragment that contains a reference back
    // to itself points at the copy being built around it.
    if (const auto open = inlining_.find(key); open != inlining_.end()) {
      return done(Pointing(node, PointerFragment(open->second)));
    }
    inlining_[key] = at;
    if (next) return onward(true);
    auto content = Walk(*target, *value, effective, at);
    inlining_.erase(key);
    Hop placed = done(std::move(content));
    placed.inlined = true;
    return placed;
  }

  // Where a reference of `from` to the file `path` leads. A document names the
  // same few files thousands of times: each is located, checked and opened the
  // first time, and read once, so nothing later put at its path is read instead.
  vantle::Result<std::optional<DocumentAddress>> Locate(const Document& from, std::string_view path) {
    std::string key = from.address.key;
    key.push_back('\0');
    key.append(path);
    if (const auto known = located_.find(key); known != located_.end()) return known->second;
    auto located = source_.Locate(from.address, path);
    if (located) located_.emplace(std::move(key), *located);
    return located;
  }

  vantle::Result<const Document*> Load(const DocumentAddress& address) {
    if (address.key == root_->address.key) return root_.get();
    if (const auto it = documents_.find(address.key); it != documents_.end()) return it->second.get();

    auto text = source_.Read(address, budget_.readLeft());
    if (!text) return std::unexpected(text.error());
    if (auto charged = budget_.ChargeRead(text->size()); !charged) return std::unexpected(charged.error());

    vantle::Result<Tree> tree = address.format == DocumentFormat::Json ? ReadJson(*text, budget_) : ReadYaml(*text, budget_);
    if (!tree) {
      if (budget_.refusal()) return std::unexpected(*budget_.refusal());
      return vantle::Fail("names a file that does not parse: " + tree.error().message);
    }
    if (!tree->is_object()) return vantle::Fail("names a file that does not hold a mapping");
    auto document = std::make_unique<Document>(Document{address, std::move(*tree)});
    const Document* stored = document.get();
    documents_[address.key] = std::move(document);
    return stored;
  }

  // Puts the placed components into their sections of the bundled root, in
  // the order they were placed. A section gets room for all its new entries at
  // once: growing it one entry at a time would copy the entries already there
  // each time its storage grows.
  vantle::Status StorePlaced(Tree& root) {
    std::vector<std::pair<const Path*, std::vector<Placed*>>> sections;
    for (Placed& placed : placed_) {
      auto same = std::find_if(sections.begin(), sections.end(),
                               [&placed](const auto& section) { return *section.first == placed.section; });
      if (same == sections.end()) same = sections.insert(sections.end(), {&placed.section, {}});
      same->second.push_back(&placed);
    }
    for (auto& [path, entries] : sections) {
      auto section = Section(root, *path);
      if (!section) return std::unexpected(section.error());
      ReserveMembers(**section, entries.size());
      // Each name was chosen unused in its section (UniqueName).
      for (Placed* placed : entries) AppendMember(**section, placed->name, std::move(placed->content));
    }
    placed_.clear();
    return {};
  }

  // The mapping at `path` of the bundled root, made where it is missing.
  vantle::Result<Tree*> Section(Tree& root, const Path& path) {
    Tree* section = &root;
    for (const std::string& name : path) {
      Tree& next = (*section)[name];
      if (next.is_null()) next = Tree::object();
      if (!next.is_object()) {
        return vantle::Fail(root_->address.display + ": '" + name + "' is not a mapping, so nothing can be placed in it");
      }
      section = &next;
    }
    return section;
  }

  // Refuses a bundled document in which following references only ever leads
  // to more references, round and round: `a: {$ref: b}` with `b: {$ref: a}`
  // would otherwise become a reference to itself, or a pair pointing at each
  // other. Each place is looked at once, however many chains pass through it.
  vantle::Status RefuseEmptyCycles(const Tree& bundled) {
    enum class State { Open, Content };
    std::unordered_map<std::string, State> seen;
    MemberIndex index;
    for (const BareReference& bare : bareReferences_) {
      std::vector<std::string> chain;
      std::string place = PointerFragment(bare.at);
      const Tree* value = FindPointer(bundled, bare.at, &index);
      for (;;) {
        if (const auto it = seen.find(place); it != seen.end()) {
          if (it->second == State::Open) {
            return std::unexpected(
                Refusal(bare.origin.display, bare.origin.ref, "leads to a cycle of references that holds no content"));
          }
          break;
        }
        seen[place] = State::Open;
        chain.push_back(place);
        if (value == nullptr || !IsPureReference(*value)) break;
        const std::string& ref = (*value)["$ref"].get_ref<const std::string&>();
        if (ClassifyReference(ref) != ReferenceKind::SameDocument) break;
        auto parsed = ParseReference(ref);
        if (!parsed) break;
        place = PointerFragment(parsed->pointer);
        value = FindPointer(bundled, parsed->pointer, &index);
      }
      for (const std::string& visited : chain) seen[visited] = State::Content;
    }
    return {};
  }

  DocumentSource& source_;
  Budget& budget_;
  Flavour flavour_ = Flavour::OpenAPI3;
  std::unique_ptr<Document> root_;
  std::unordered_map<std::string, std::unique_ptr<Document>> documents_;
  std::unordered_map<std::string, std::optional<DocumentAddress>> located_;  // by referring document and path
  std::unordered_map<std::string, Placement> placements_;
  std::map<Path, std::set<std::string>> taken_;
  std::deque<Pending> pending_;
  std::vector<Placed> placed_;
  std::unordered_map<std::string, Path> inlining_;
  std::vector<Following> following_;
  std::vector<BareReference> bareReferences_;
  MemberIndex index_;  // into the documents read, which never change
  bool changed_ = false;
};

}  // namespace

vantle::Result<std::optional<Tree>> BundleTree(Tree root, const DocumentAddress& address, Budget& budget,
                                               DocumentSource& source) {
  return Bundler(source, std::move(root), address, budget).Run();
}

}  // namespace corvel::bundle
