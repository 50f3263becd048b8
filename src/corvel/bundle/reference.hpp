// The parts of a `$ref` value: the document it names (a path or URL, as
// written) and the JSON pointer of its fragment, decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvel/bundle/document_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

enum class ReferenceKind {
  SameDocument,  // "#..." only: a place in the document that holds the reference
  Absolute,      // a URI with a scheme (http:, https:, urn:, file:, ...): left as it is
  Relative,      // a path to another document, relative to the one holding the reference
};

ReferenceKind ClassifyReference(std::string_view ref);

struct Reference {
  std::string path;                  // the part before "#", as written (still percent-encoded)
  std::vector<std::string> pointer;  // the fragment's JSON pointer, one decoded token per element
};

// Splits and decodes `ref`. The error is the reason, ready to follow the
// reference in a message ("has a fragment that is not a JSON pointer").
vantle::Result<Reference> ParseReference(std::string_view ref);

// Decodes %XX escapes; nothing when an escape is malformed or decodes to a NUL.
std::optional<std::string> PercentDecode(std::string_view text);

// Finds members of large objects through a hash index made on first use. The
// tree's own search looks at every member in turn, so that following n
// references into one object of n members (a chain of n bare references, say)
// would cost n squared. The objects indexed must not change while it is used.
class MemberIndex {
 public:
  // The member `key` of `object`, or null.
  const Tree* Find(const Tree& object, const std::string& key);

 private:
  static constexpr std::size_t kSmallObject = 32;  // searched member by member
  std::unordered_map<const Tree*, std::unordered_map<std::string_view, const Tree*>> indexes_;
};

// The value `pointer` names inside `tree`, or null when there is none.
const Tree* FindPointer(const Tree& tree, const std::vector<std::string>& pointer, MemberIndex* index = nullptr);

// "#" and the pointer, each token escaped (~0, ~1) and percent-encoded where
// a URI fragment needs it.
std::string PointerFragment(const std::vector<std::string>& pointer);

}  // namespace corvel::bundle
