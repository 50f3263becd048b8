// Builds an object that keeps its keys in the order they came, in time linear
// in its members, for the readers that turn large texts into ordered trees.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantle::json {

// The ordered tree's own insertion looks a key up member by member, and its
// members (pairs with a const key) cannot be moved, so every time its storage
// grows it deep-copies the members already there. Here members gather in a
// vector that moves them, and go into the object once, into storage of their
// final size.
class OrderedMembers {
 public:
  using Object = nlohmann::ordered_json;

  void reserve(std::size_t count) { members_.reserve(count); }
  void Add(std::string key, Object value) { members_.emplace_back(std::move(key), std::move(value)); }

  // The object, the members moved into it; a key given twice keeps its first
  // place and its last value, as the tree's own insertion does.
  Object Take() {
    const std::size_t count = members_.size();
    std::vector<std::size_t> firstOf(count);
    std::size_t kept = 0;
    if (count <= kLinearSearchUpTo) {
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t first = i;
        for (std::size_t j = 0; j < i; ++j) {
          if (firstOf[j] == j && members_[j].first == members_[i].first) {
            first = j;
            break;
          }
        }
        firstOf[i] = first;
      }
    } else {
      std::unordered_map<std::string_view, std::size_t> seen;
      seen.reserve(count);
      for (std::size_t i = 0; i < count; ++i) firstOf[i] = seen.try_emplace(members_[i].first, i).first->second;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (firstOf[i] == i) {
        ++kept;
      } else {
        members_[firstOf[i]].second = std::move(members_[i].second);
      }
    }
    Object object = Object::object();
    auto& storage = static_cast<Storage&>(object.get_ref<Object::object_t&>());
    storage.reserve(kept);
    for (std::size_t i = 0; i < count; ++i) {
      if (firstOf[i] == i) storage.emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    }
    members_.clear();
    return object;
  }

 private:
  using Storage = std::vector<std::pair<const std::string, Object>>;
  // Below this many members comparing keys costs less than hashing them.
  static constexpr std::size_t kLinearSearchUpTo = 8;

  std::vector<std::pair<std::string, Object>> members_;
};

// The nodes a reader has opened and not yet closed, innermost last, for
// readers that build an ordered tree from a parser's events: a value goes into
// the innermost array or object, a closed node into the one around it, and the
// outermost into the root. Objects gather their members in OrderedMembers.
class OpenNodes {
 public:
  using Object = nlohmann::ordered_json;

  std::size_t Depth() const { return frames_.size(); }
  void OpenObject() { frames_.emplace_back(); }
  void OpenArray() {
    frames_.emplace_back();
    frames_.back().array = Object::array();
  }
  // The key of the innermost object's next member.
  void Key(std::string key) { frames_.back().key = std::move(key); }
  void Add(Object value) {
    if (frames_.empty()) {
      root_ = std::move(value);
    } else if (Frame& top = frames_.back(); top.array.is_array()) {
      top.array.push_back(std::move(value));
    } else {
      top.members.Add(std::move(top.key), std::move(value));
    }
  }
  // Closes the innermost node, which goes where a value would.
  void Close() {
    Frame& top = frames_.back();
    Object value = top.array.is_array() ? std::move(top.array) : top.members.Take();
    frames_.pop_back();
    Add(std::move(value));
  }
  Object& Root() { return root_; }

 private:
  struct Frame {
    Object array;  // an array being read; null while an object is
    std::string key;
    OrderedMembers members;
  };

  std::vector<Frame> frames_;
  Object root_;
};

// Adds `key` at the end of `object`, which must not hold it yet, without the
// tree's look-up. Reserve the object's storage first when adding many.
inline void AppendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
  using Storage = std::vector<std::pair<const std::string, nlohmann::ordered_json>>;
  static_cast<Storage&>(object.get_ref<nlohmann::ordered_json::object_t&>()).emplace_back(std::move(key), std::move(value));
}

// Room for `count` more members in `object`, so that adding them copies none.
inline void ReserveMembers(nlohmann::ordered_json& object, std::size_t count) {
  auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
  members.reserve(members.size() + count);
}

}  // namespace vantle::json
