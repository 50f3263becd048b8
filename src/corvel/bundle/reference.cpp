/*
 * Takes `$ref` values apart, follows their JSON pointers through a tree and writes pointers back
 * as fragments. ParseReference decodes a fragment into plain tokens, FindPointer walks those
 * tokens from the root, and PointerFragment applies the same escapes in reverse. MemberIndex
 * serves the walk: its maps are filled the first time a large object or array is searched and are
 * keyed by node address, so an index belongs to trees that stay in place.
 */
#include "corvel/bundle/reference.hpp"

#include <algorithm>
#include <optional>

#include "hostlib/http/percent_decoding.hpp"

namespace corvel::bundle {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters a URI fragment holds as they are; every other byte is %XX.
bool FragmentSafe(char c) {
  static constexpr std::string_view kSafe = "-._~!$&'()*+,;=:@/?";
  return IsAlpha(c) || IsDigit(c) || kSafe.find(c) != std::string_view::npos;
}

// Accepts only the canonical form of an index: "0" and "12" pass, while "", "01" and "-" do not.
// The limit of 18 digits keeps the sum below from overflowing 64 bits.
bool ArrayIndex(std::string_view token, std::size_t& index) {
  if (token.empty() || token.size() > 18 || (token.size() > 1 && token.front() == '0')) return false;
  index = 0;
  for (const char c : token) {
    if (!IsDigit(c)) return false;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

}  // namespace

ReferenceKind ClassifyReference(std::string_view ref) {
  if (ref.empty() || ref.front() == '#') return ReferenceKind::SameDocument;
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  if (IsAlpha(ref.front())) {
    // A character that no scheme may hold ends the search, so "a/b:c" is Relative despite its
    // colon, while "urn:x" is Absolute.
    for (std::size_t i = 1; i < ref.size(); ++i) {
      const char c = ref[i];
      if (c == ':') return ReferenceKind::Absolute;
      if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.')) break;
    }
  }
  return ReferenceKind::Relative;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  auto decoded = vantle::http::PercentDecode(text);
  // Every "%" of a text that decodes starts an escape, so "%00" is an escape of NUL.
  if (!decoded || text.find("%00") != std::string_view::npos) return std::nullopt;
  return std::move(*decoded);
}

bool HoldsControlCharacter(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
  // would count as control characters.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

vantle::Result<Reference> ParseReference(std::string_view ref) {
  if (HoldsControlCharacter(ref)) return vantle::Fail("holds a control character");
  Reference parsed;
  const std::size_t hash = ref.find('#');
  parsed.path = std::string(ref.substr(0, hash));
  if (hash == std::string_view::npos) return parsed;
  // Percent escapes are undone before the split at "/", so "%2F" separates tokens just as "/"
  // does. A slash within a key has to be written "~1".
  const std::optional<std::string> fragment = PercentDecode(ref.substr(hash + 1));
  if (!fragment || (!fragment->empty() && fragment->front() != '/')) {
    return vantle::Fail("has a fragment that is not a JSON pointer");
  }
  std::size_t start = 1;
  // The comparison includes the end of the text so that a trailing slash yields a last, empty
  // token: "/a/" gives "a" and "", and "/" gives one empty token. An empty fragment gives no
  // tokens and names the whole document.
  while (start <= fragment->size() && !fragment->empty()) {
    std::size_t end = fragment->find('/', start);
    if (end == std::string::npos) end = fragment->size();
    std::string token;
    for (std::size_t i = start; i < end; ++i) {
      const char c = (*fragment)[i];
      if (c != '~') {
        token.push_back(c);
        continue;
      }
      if (i + 1 >= end || ((*fragment)[i + 1] != '0' && (*fragment)[i + 1] != '1')) {
        return vantle::Fail("has a fragment that is not a JSON pointer");
      }
      // Each escape is decoded once and then skipped, so "~01" becomes "~1" and not "/".
      token.push_back((*fragment)[i + 1] == '0' ? '~' : '/');
      ++i;
    }
    parsed.pointer.push_back(std::move(token));
    start = end + 1;
  }
  return parsed;
}

const Node* MemberIndex::Find(const Node& object, KeyId key) {
  if (object.Count() <= kSmallObject) return FindMember(object, key);
  auto [index, made] = members_.try_emplace(&object);
  if (made) {
    index->second.reserve(object.Count());
    // try_emplace keeps the first of several members with the same key.
    for (const Node& member : Children(object)) index->second.try_emplace(member.key, &member);
  }
  const auto it = index->second.find(key);
  return it == index->second.end() ? nullptr : it->second;
}

const Node* MemberIndex::Element(const Node& array, std::size_t position) {
  if (array.Count() <= kSmallObject) return FindElement(array, position);
  // The range is checked before the index is built, which makes the unchecked access at the end
  // valid.
  if (position >= array.Count()) return nullptr;
  auto [index, made] = elements_.try_emplace(&array);
  if (made) {
    index->second.reserve(array.Count());
    for (const Node& element : Children(array)) index->second.push_back(&element);
  }
  return index->second[position];
}

const Node* FindPointer(const Node& tree, const std::vector<std::string>& pointer, const TextStore& text,
                        MemberIndex& index) {
  const Node* node = &tree;
  for (const std::string& token : pointer) {
    if (node->IsObject()) {
      // A token unknown to the text store cannot be a key of the tree, so the walk can stop
      // without searching the object.
      const auto key = text.FindKey(token);
      if (!key) return nullptr;
      node = index.Find(*node, *key);
    } else if (node->IsArray()) {
      std::size_t position = 0;
      if (!ArrayIndex(token, position)) return nullptr;
      node = index.Element(*node, position);
    } else {
      return nullptr;
    }
    if (node == nullptr) return nullptr;
  }
  return node;
}

// For the single token "/pets/{id}" the result is "#/~1pets~1%7Bid%7D", and an empty pointer gives
// "#". A literal "%" is not a safe character and becomes "%25", so ParseReference gets the same
// tokens back.
std::string PointerFragment(const std::vector<std::string>& pointer) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (const std::string& token : pointer) {
    out.push_back('/');
    for (const char c : token) {
      if (c == '~') {
        out += "~0";
      } else if (c == '/') {
        out += "~1";
      } else if (FragmentSafe(c)) {
        out.push_back(c);
      } else {
        // Unsigned, so that the shift gives a table index from 0 to 15 for bytes from 0x80 up too.
        const auto byte = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
      }
    }
  }
  return out;
}

}  // namespace corvel::bundle
