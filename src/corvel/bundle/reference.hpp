// The parts of a `$ref` value: the document it names (a path or URL, as
// written) and the JSON pointer of its fragment, decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvel/bundle/compact_tree.hpp"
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

// Whether `text` holds a byte below 0x20. A file name ends at a NUL, so a
// reference holding one would be checked as one name and opened as another.
bool HoldsControlCharacter(std::string_view text);

// Splits and decodes `ref`, refusing one that holds a control character. The
// error is the reason, ready to follow the reference in a message ("has a
// fragment that is not a JSON pointer").
vantle::Result<Reference> ParseReference(std::string_view ref);

// Decodes %XX escapes; nothing when an escape is malformed or decodes to a NUL.
std::optional<std::string> PercentDecode(std::string_view text);

// Finds members of large objects, and elements of large arrays, through an
// index made on first use. Searching member by member, following n
// references into one object of n members (a chain of n bare references, say)
// would cost n squared. The trees indexed must not change while it is used.
class MemberIndex {
 public:
  // The member `key` of `object`, or null.
  const Node* Find(const Node& object, KeyId key);
  // The element at `position` of `array`, or null.
  const Node* Element(const Node& array, std::size_t position);

 private:
  static constexpr std::size_t kSmallObject = 32;  // searched member by member
  std::unordered_map<const Node*, std::unordered_map<KeyId, const Node*>> members_;
  std::unordered_map<const Node*, std::vector<const Node*>> elements_;
};

// The value `pointer` names inside `tree`, or null when there is none.
const Node* FindPointer(const Node& tree, const std::vector<std::string>& pointer, const TextStore& text,
                        MemberIndex& index);

// "#" and the pointer, each token escaped (~0, ~1) and percent-encoded where
// a URI fragment needs it.
std::string PointerFragment(const std::vector<std::string>& pointer);

}  // namespace corvel::bundle
