#include "corvel/bundle/bundler.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvel/bundle/json_scan.hpp"
#include "corvel/bundle/number_text.hpp"
#include "corvel/bundle/openapi_kinds.hpp"
#include "corvel/bundle/reference.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/common/utf8.hpp"
#include "hostlib/platform/path_rules.hpp"

namespace corvel::bundle {
namespace {

using Path = std::vector<std::string>;

struct Document {
  DocumentAddress address;
  NodeTree tree;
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
std::size_t ScalarBytes(const Node& value) {
  if (value.type == NodeType::String || value.type == NodeType::ExactNumber) return value.Ref().length;
  return 1;
}

class Bundler {
 public:
  Bundler(DocumentSource& source, NodeTree root, const DocumentAddress& address, DocumentFormat output, Budget& budget,
          TextStore& text)
      : source_(source), budget_(budget), text_(text), out_(bundled_, text), jsonOutput_(output == DocumentFormat::Json) {
    flavour_ = FlavourOf(root.root(), text_);
    root_ = std::make_unique<Document>(Document{address, std::move(root)});
    NoteTakenNames(root_->tree.root());
  }

  vantle::Result<std::optional<BundledTree>> Run() {
    Path path;
    if (auto walked = Walk(*root_, root_->tree.root(), Kind::Root, path); !walked) {
      return std::unexpected(walked.error());
    }
    while (!pending_.empty()) {
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      Path at = next.section;
      at.push_back(next.name);
      following_.push_back(next.origin);
      const std::size_t position = bundled_.size();
      auto content = Walk(*next.document, *next.node, next.kind, at);
      following_.pop_back();
      if (!content) return std::unexpected(content.error());
      placed_.push_back({next.section, next.name, position});
    }
    if (!changed_) return std::optional<BundledTree>();
    BundledTree bundle(std::move(bundled_), text_);
    if (auto stored = StorePlaced(bundle); !stored) return std::unexpected(stored.error());
    if (auto acyclic = RefuseEmptyCycles(bundle); !acyclic) return std::unexpected(acyclic.error());
    return std::optional<BundledTree>(std::move(bundle));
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
    const Node* node;
    Kind kind;
    Path section;
    std::string name;
    Following origin;
  };
  struct Placed {
    Path section;
    std::string name;
    std::size_t position;  // of its tree in the bundle's nodes
  };
  // A place of the bundled document that a followed reference made a bare
  // reference, and the reference that did it.
  // Where it is: the position of its node in the bundle, or, once a sibling
  // of a reference around it replaced members (moving nodes), its path (in
  // barePaths_). A document holds about as many as it has references.
  static constexpr std::uint32_t kNoPath = UINT32_MAX;
  struct BareReference {
    std::uint32_t position = 0;  // the budget keeps the nodes of a bundle to millions
    std::uint32_t path = kNoPath;
    const Document* from = nullptr;
    TextRef ref;
  };

  vantle::Error Refusal(const std::string& display, std::string_view ref, std::string_view reason) const {
    // The reference is the document's text: quoted whole on one line.
    return vantle::Error(display + ": $ref '" + vantle::EscapeQuoted(ref) + "' " + std::string(reason));
  }
  vantle::Error Refusal(std::string_view reason) const {
    if (following_.empty()) return vantle::Error(root_->address.display + ": " + std::string(reason));
    return Refusal(following_.back().display, following_.back().ref, reason);
  }

  void NoteTakenNames(const Node& root) {
    for (const Kind kind : {Kind::Schema, Kind::Response, Kind::Parameter, Kind::Example, Kind::RequestBody,
                            Kind::Header, Kind::SecurityScheme, Kind::Link, Kind::Callback}) {
      const auto section = ComponentSection(kind, flavour_);
      if (!section) continue;
      std::set<std::string>& taken = taken_[*section];
      if (const Node* existing = FindPointer(root, *section, text_, index_); existing && existing->IsObject()) {
        for (const Node& member : Children(*existing)) taken.insert(std::string(text_.KeyText(member.key)));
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

  // Refuses a number of `document` that the bundle's format cannot write:
  // YAML's .inf and .nan have no JSON form.
  vantle::Status Writable(const Document& document, const Node& value) const {
    if (!jsonOutput_ || value.type != NodeType::ExactNumber) return {};
    const std::string_view number = text_.Get(value.Ref());
    if (JsonNumberText(number)) return {};
    return vantle::Fail(document.address.display + ": the number " + std::string(number) +
                        " cannot be written in JSON, the format of the bundled document");
  }

  // Charges a copy of `value`, a part of `document`, before it is made: a
  // reference's siblings, or a reference left as it is, may be copied as often
  // as a fragment is inlined.
  vantle::Status ChargeCopy(const Document& document, const Node& value) {
    std::vector<const Node*> stack{&value};
    while (!stack.empty()) {
      const Node* node = stack.back();
      stack.pop_back();
      if (auto charged = Charge(ScalarBytes(*node)); !charged) return charged;
      if (auto writable = Writable(document, *node); !writable) return writable;
      if (node->IsObject()) {
        for (const Node& child : Children(*node)) {
          if (auto charged = budget_.ChargeOutput(text_.KeyText(child.key).size()); !charged) {
            return std::unexpected(Refusal(charged.error().message));
          }
          stack.push_back(&child);
        }
      } else if (node->IsArray()) {
        for (const Node& child : Children(*node)) stack.push_back(&child);
      }
    }
    return {};
  }

  // Appends a copy of `value`, a part of `document`, to the bundle.
  vantle::Status Copy(const Document& document, const Node& value) {
    if (auto charged = ChargeCopy(document, value); !charged) return charged;
    out_.Copy(value);
    return {};
  }

  // Appends the value at `node` to the bundle, its references followed. The
  // key it goes under, if any, was given to `out_` before.
  vantle::Status Walk(const Document& document, const Node& node, Kind kind, Path& at) {
    // References followed into each other nest the walk as values do, whether
    // or not the bundled document nests there.
    if (at.size() > static_cast<std::size_t>(kMaxDepth)) {
      return std::unexpected(Refusal("makes the document nest deeper than " + std::to_string(kMaxDepth) + " levels"));
    }
    if (at.size() + following_.size() > static_cast<std::size_t>(kMaxDepth)) {
      return std::unexpected(Refusal("makes the document nest deeper than " + std::to_string(kMaxDepth) +
                                     " levels, counting the references followed"));
    }
    if (node.IsObject()) {
      if (const Node* ref = StringReference(node, text_); ref != nullptr) {
        // In example values a reference is data, but one to another file names
        // the example, which the upload would not have: it is inlined.
        if (kind != Kind::Data || ClassifyReference(text_.Get(ref->Ref())) == ReferenceKind::Relative) {
          return FollowReference(document, node, kind, at);
        }
      }
      if (auto charged = Charge(0); !charged) return charged;
      out_.Open(NodeType::Object);
      for (const Node& member : Children(node)) {
        const std::string_view key = text_.KeyText(member.key);
        if (auto charged = budget_.ChargeOutput(key.size()); !charged) {
          return std::unexpected(Refusal(charged.error().message));
        }
        at.emplace_back(key);
        out_.Key(member.key);
        auto child = Walk(document, member, ChildKind(kind, key, flavour_), at);
        at.pop_back();
        if (!child) return child;
      }
      out_.Close(false);
      return {};
    }
    if (node.IsArray()) {
      if (auto charged = Charge(0); !charged) return charged;
      out_.Open(NodeType::Array);
      const Kind element = ElementKind(kind);
      std::size_t i = 0;
      for (const Node& value : Children(node)) {
        at.push_back(std::to_string(i++));
        auto child = Walk(document, value, element, at);
        at.pop_back();
        if (!child) return child;
      }
      out_.Close(false);
      return {};
    }
    if (node.IsString() && InDiscriminatorMapping(at)) {
      auto target = MappingTarget(document, text_.Get(node.Ref()));
      if (!target) return std::unexpected(target.error());
      if (*target) {
        if (auto charged = Charge((*target)->size()); !charged) return charged;
        changed_ = true;
        out_.AddString(**target);
        return {};
      }
    }
    if (auto charged = Charge(ScalarBytes(node)); !charged) return charged;
    if (auto writable = Writable(document, node); !writable) return writable;
    out_.Add(node);
    return {};
  }

  // Whether `at` is a value of a discriminator's mapping.
  static bool InDiscriminatorMapping(const Path& at) {
    return at.size() >= 3 && at[at.size() - 2] == "mapping" && at[at.size() - 3] == "discriminator";
  }

  // A discriminator mapping value names a schema by a reference, which in a
  // one-file bundle must point into the bundle: one that names another file
  // (`Cat.yaml`, `pets.yaml#/Cat`), or a place of a file other than the root
  // (`#/oneOf/1` there), becomes the pointer of the schema as placed among the
  // root's schemas (placed now if nothing placed it before). Nothing when the
  // value stays as written: a schema name, a pointer into the root, a URL.
  vantle::Result<std::optional<std::string>> MappingTarget(const Document& document, std::string_view written) {
    const ReferenceKind kind = ClassifyReference(written);
    if (kind == ReferenceKind::Absolute) return std::nullopt;
    if (kind == ReferenceKind::SameDocument && &document == root_.get()) return std::nullopt;
    // "Cat" names a schema of the root, not a file.
    if (kind == ReferenceKind::Relative && written.find_first_of("./#") == std::string_view::npos) return std::nullopt;
    const std::string ref(written);
    auto refused = [&](std::string_view reason) -> vantle::Result<std::optional<std::string>> {
      return std::unexpected(Refusal(document.address.display, ref, reason));
    };
    auto parsed = ParseReference(ref);
    if (!parsed) return refused(parsed.error().message);
    auto found = TargetOf(document, *parsed, kind);
    if (!found) return refused(found.error().message);
    if (*found == nullptr) return std::nullopt;
    const Document* target = *found;
    if (target->address.format == DocumentFormat::Text) return refused("names a file that is not YAML or JSON");
    const Node* schema = FindPointer(target->tree.root(), parsed->pointer, text_, index_);
    if (schema == nullptr && kind == ReferenceKind::SameDocument &&
        FindPointer(root_->tree.root(), parsed->pointer, text_, index_) != nullptr) {
      return std::nullopt;  // a file written as if it were the root, naming a schema of the root
    }
    if (schema == nullptr) return refused("names a fragment that does not exist");
    if (target == root_.get()) return PointerFragment(parsed->pointer);

    const std::string key = target->address.key + PointerFragment(parsed->pointer);
    const auto section = ComponentSection(Kind::Schema, flavour_);
    if (!section) return std::nullopt;
    auto placed = placements_.find(key);
    if (placed == placements_.end()) {
      const std::string name = UniqueName(*section, target->address, parsed->pointer);
      placed = placements_.emplace(key, Placement{*section, name}).first;
      pending_.push_back({target, schema, Kind::Schema, *section, name, Following{document.address.display, ref}});
    }
    Path full = placed->second.section;
    full.push_back(placed->second.name);
    return PointerFragment(full);
  }

  // Appends a copy of the reference object `node` of `document` with `$ref`
  // replaced by `target`, its other keys kept.
  vantle::Status Pointing(const Document& document, const Node& node, const std::string& target) {
    if (auto charged = ChargeCopy(document, node); !charged) return charged;
    const std::size_t position = bundled_.size();
    out_.Copy(node);
    auto [kept, made] = targets_.try_emplace(target);
    if (made) kept->second = text_.Add(target);
    const Node& copy = bundled_[position];
    const Node* ref = StringReference(copy, text_);
    bundled_[static_cast<std::size_t>(ref - bundled_.data())].payload = Node::Text(NodeType::String, kept->second).payload;
    return {};
  }

  // Follows the reference object `start` found at `at` in `from`. A chain of
  // bare references (`a: {$ref: '#/b'}`, `b: {$ref: '#/c'}`, ...) is followed
  // hop by hop in this loop, however long: only content is walked, so the
  // stack grows with the content's nesting, never with the chain's length.
  vantle::Status FollowReference(const Document& from, const Node& start, Kind kind, Path& at) {
    const Document* document = &from;
    const Node* node = &start;
    std::vector<std::string> opened;  // fragments this chain is inlining
    bool startInlined = false;
    bool followed = false;  // whether the result comes from another place than `start`
    following_.push_back({});
    const std::size_t position = bundled_.size();  // of the result
    const std::size_t firstBare = bareReferences_.size();  // those found inside the result follow
    vantle::Status result;
    for (bool hopped = false;; hopped = true) {
      const std::string ref(text_.Get(StringReference(*node, text_)->Ref()));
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

    if (startInlined && bundled_[position].IsObject()) {
      // A sibling of `$ref` replaces a member of the same name in place; the
      // bare references below it are then found by their paths.
      bool replaces = false;
      for (const Node& sibling : Children(start)) {
        replaces = replaces || FindMember(bundled_[position], sibling.key) != nullptr;
      }
      if (replaces) {
        for (std::size_t i = firstBare; i < bareReferences_.size(); ++i) {
          BareReference& bare = bareReferences_[i];
          if (bare.path != kNoPath) continue;
          Path path = at;
          for (std::string& token : PathBelow(position, bare.position)) path.push_back(std::move(token));
          bare.path = static_cast<std::uint32_t>(barePaths_.size());
          barePaths_.push_back(std::move(path));
        }
      }
      out_.Reopen(position);
      for (const Node& sibling : Children(start)) {
        if (text_.KeyText(sibling.key) == "$ref") continue;
        if (auto charged = ChargeCopy(from, sibling); !charged) return charged;
        out_.Key(sibling.key);
        out_.Copy(sibling);
      }
      out_.Close(true);
    }
    if (followed && IsPureReference(bundled_[position], text_)) {
      bareReferences_.push_back({static_cast<std::uint32_t>(position), kNoPath, &from, StringReference(start, text_)->Ref()});
    }
    return {};
  }

  // The path from the node at `from` of the bundle to the node at `target` below it.
  Path PathBelow(std::size_t from, std::size_t target) const {
    Path path;
    for (std::size_t at = from; at != target;) {
      std::size_t child = at + 1;
      std::size_t index = 0;
      while (child + bundled_[child].Span() <= target) {
        child += bundled_[child].Span();
        ++index;
      }
      path.push_back(bundled_[at].IsObject() ? std::string(text_.KeyText(bundled_[child].key)) : std::to_string(index));
      at = child;
    }
    return path;
  }

  // One step of a chain: the result when the chain ends here, else the bare
  // reference to follow next.
  struct Hop {
    std::optional<vantle::Status> result;
    const Document* target = nullptr;
    const Node* value = nullptr;
    Kind kind = Kind::Other;
    std::string key;
    bool inlined = false;   // placed where it is referenced, so the siblings of `start` go with it
    bool followed = false;  // the reference led somewhere (it is not left as it is)
  };

  Hop NextHop(const Document& document, const Node& node, const std::string& ref, Kind kind, Path& at) {
    bool followed = false;
    auto done = [&followed](vantle::Status result) {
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
    if (referenceKind == ReferenceKind::Absolute) return done(Copy(document, node));
    if (referenceKind == ReferenceKind::SameDocument && inRoot) return done(Copy(document, node));

    auto parsed = ParseReference(ref);
    if (!parsed) return refused(parsed.error().message);
    auto found = TargetOf(document, *parsed, referenceKind);
    if (!found) return refused(found.error().message);
    if (*found == nullptr) return done(Copy(document, node));  // another server's document: left as it is
    const Document* target = *found;
    changed_ = true;
    followed = true;

    if (target->address.format == DocumentFormat::Text) {
      // A description or a code sample kept in its own file: its text goes
      // where the reference is, whatever the place would otherwise hold.
      if (!parsed->pointer.empty()) return refused("names a fragment of a file that is not YAML or JSON");
      return done(Walk(*target, target->tree.root(), Kind::Data, at));
    }
    const Node* value = FindPointer(target->tree.root(), parsed->pointer, text_, index_);
    if (value == nullptr) return refused("names a fragment that does not exist");
    if (target == root_.get()) return done(Pointing(document, node, PointerFragment(parsed->pointer)));

    const std::string key = target->address.key + PointerFragment(parsed->pointer);
    if (const auto placed = placements_.find(key); placed != placements_.end()) {
      Path full = placed->second.section;
      full.push_back(placed->second.name);
      return done(Pointing(document, node, PointerFragment(full)));
    }

    const Kind pointed = KindAtPointer(target->tree.root(), parsed->pointer, flavour_, text_, index_);
    Kind effective = kind;
    if (kind != Kind::Data && !ComponentSection(kind, flavour_)) {
      if (ComponentSection(pointed, flavour_) || kind == Kind::Other) effective = pointed;
    }
    // A bare reference found where content goes is the next hop of the chain.
    const bool next = effective != Kind::Data && IsPureReference(*value, text_);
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
      const bool isEntry = !at.empty() && entrySection == *section && node.Count() == 1;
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
      return done(Pointing(document, node, PointerFragment(full)));
    }

    // Placed where it is referenced. A fragment that contains a reference back
    // to itself points at the copy being built around it.
    if (const auto open = inlining_.find(key); open != inlining_.end()) {
      return done(Pointing(document, node, PointerFragment(open->second)));
    }
    inlining_[key] = at;
    if (next) return onward(true);
    auto content = Walk(*target, *value, effective, at);
    inlining_.erase(key);
    Hop placed = done(std::move(content));
    placed.inlined = true;
    return placed;
  }

  // The document a parsed reference of `from` names: `from` itself for a
  // fragment alone, else the file it names, read once; null when that is
  // another server's document, which stays as it is. The error is the reason.
  vantle::Result<const Document*> TargetOf(const Document& from, const Reference& parsed, ReferenceKind kind) {
    if (kind != ReferenceKind::Relative) return &from;
    auto located = Locate(from, parsed.path);
    if (!located) return std::unexpected(located.error());
    if (!*located) return nullptr;
    return Load(**located);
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

    if (address.format == DocumentFormat::Text) {
      auto tree = TextNode(*text);
      if (!tree) return std::unexpected(tree.error());
      return Keep(address, std::move(*tree));
    }
    vantle::Result<NodeTree> tree = address.format == DocumentFormat::Json ? ReadJsonNodes(*text, budget_, text_)
                                                                            : ReadYamlNodes(*text, budget_, text_);
    if (!tree) {
      if (budget_.refusal()) return std::unexpected(*budget_.refusal());
      return vantle::Fail("names a file that does not parse: " + tree.error().message);
    }
    if (!tree->root().IsObject()) return vantle::Fail("names a file that does not hold a mapping");
    return Keep(address, std::move(*tree));
  }

  const Document* Keep(const DocumentAddress& address, NodeTree tree) {
    tree.nodes.shrink_to_fit();
    auto document = std::make_unique<Document>(Document{address, std::move(tree)});
    const Document* stored = document.get();
    documents_[address.key] = std::move(document);
    return stored;
  }

  // The tree of a text file: one string, its whole text.
  vantle::Result<NodeTree> TextNode(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = vantle::utf8::RuneLength(text, at);
      if (length == 0) return vantle::Fail("names a file that is not UTF-8 text");
      at += length;
    }
    if (auto charged = budget_.ChargeNodes(1); !charged) return std::unexpected(charged.error());
    NodeTree tree;
    tree.nodes.push_back(Node::Text(NodeType::String, text_.Add(text)));
    return tree;
  }

  // Puts the placed components into their sections of the bundled root, in
  // the order they were placed, each section made where it is missing.
  vantle::Status StorePlaced(BundledTree& bundle) {
    std::vector<std::pair<const Path*, std::vector<std::pair<std::string, std::size_t>>>> sections;
    for (Placed& placed : placed_) {
      auto same = std::find_if(sections.begin(), sections.end(),
                               [&placed](const auto& section) { return *section.first == placed.section; });
      if (same == sections.end()) same = sections.insert(sections.end(), {&placed.section, {}});
      same->second.emplace_back(std::move(placed.name), placed.position);
    }
    for (const auto& [path, entries] : sections) {
      // Each name was chosen unused in its section (UniqueName).
      if (auto stored = bundle.Place(*path, entries); !stored) {
        return vantle::Fail(root_->address.display + ": '" + stored.error().message +
                            "' is not a mapping, so nothing can be placed in it");
      }
    }
    placed_.clear();
    return {};
  }

  // Refuses a bundled document in which following references only ever leads
  // to more references, round and round: `a: {$ref: b}` with `b: {$ref: a}`
  // would otherwise become a reference to itself, or a pair pointing at each
  // other. Each place is looked at once, however many chains pass through it.
  vantle::Status RefuseEmptyCycles(const BundledTree& bundled) {
    // Places are told apart by what they are in the bundle: a path that leads
    // nowhere ends its chain, and is no place.
    enum class State { Open, Content };
    std::unordered_map<const void*, State> seen;
    MemberIndex index;
    for (const BareReference& bare : bareReferences_) {
      std::vector<const void*> chain;
      BundledPlace value = bare.path != kNoPath ? bundled.Find(barePaths_[bare.path], index) : bundled.At(bare.position);
      while (value.found()) {
        const void* place = value.node != nullptr ? static_cast<const void*>(value.node) : value.extension;
        if (const auto it = seen.find(place); it != seen.end()) {
          if (it->second == State::Open) {
            return std::unexpected(Refusal(bare.from->address.display, text_.Get(bare.ref),
                                           "leads to a cycle of references that holds no content"));
          }
          break;
        }
        seen[place] = State::Open;
        chain.push_back(place);
        if (!bundled.IsPureReference(value)) break;
        const std::string_view ref = text_.Get(StringReference(*value.node, text_)->Ref());
        if (ClassifyReference(ref) != ReferenceKind::SameDocument) break;
        auto parsed = ParseReference(ref);
        if (!parsed) break;
        value = bundled.Find(parsed->pointer, index);
      }
      for (const void* visited : chain) seen[visited] = State::Content;
    }
    return {};
  }

  DocumentSource& source_;
  Budget& budget_;
  TextStore& text_;
  std::vector<Node> bundled_;  // the walked root first, then each placed component
  NodeBuilder out_;
  std::unordered_map<std::string, TextRef> targets_;  // references the bundle points anew, kept once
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
  std::vector<Path> barePaths_;
  MemberIndex index_;  // into the documents read, which never change
  bool jsonOutput_ = false;
  bool changed_ = false;
};

}  // namespace

vantle::Result<std::optional<BundledTree>> BundleTree(NodeTree root, const DocumentAddress& address,
                                                      DocumentFormat output, Budget& budget, DocumentSource& source,
                                                      TextStore& text) {
  return Bundler(source, std::move(root), address, output, budget, text).Run();
}

}  // namespace corvel::bundle
