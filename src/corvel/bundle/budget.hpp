// What one bundle may hold in all. The readers of the bundler and the bundler
// itself charge everything they make against one budget: the bytes of the
// files read and of what their aliases copy, the nodes of every tree held
// (documents read, aliases expanded, the bundled document), and the bytes of
// the bundled document. However a document is crafted (aliases of aliases, one
// fragment inlined a hundred times, a chain of ten thousand files), its bundle
// then costs a small multiple of these bounds in memory, never the machine's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// The files of a document together, and the bundled document written out,
// each at most this large.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{64} << 20;

// The nodes of all the trees a bundle holds at once. A node costs 16 bytes of
// memory (its text is kept once, and counted as read or written), so the trees
// stay below about 64 MB; a real document of 64 MiB holds three to four million.
inline constexpr std::size_t kMaxNodes = 4'000'000;

class Budget {
 public:
  // Bytes of a file read, and of what its aliases copy as it is read; both
  // count against the same bound.
  vantle::Status ChargeRead(std::size_t bytes);
  vantle::Status ChargeAliasCopy(std::size_t bytes);
  // What is left for files to read.
  std::size_t readLeft() const { return kMaxDocumentBytes - read_; }

  // Nodes of any tree.
  vantle::Status ChargeNodes(std::size_t count);

  // Bytes of keys and scalars placed in the bundled document. Its written form
  // holds at least these; the writer counts the rest (indentation, quotes).
  vantle::Status ChargeOutput(std::size_t bytes);

  // The first charge refused, if any: a reader that fails after it failed for
  // the budget, not for its text.
  const std::optional<vantle::Error>& refusal() const { return refusal_; }

  // The reasons, ready to follow "$ref 'x.yaml'" in a message.
  static std::string ReadTooLarge();    // "makes the files of the document larger than 64 MiB"
  static std::string AliasesTooLarge(); // "... larger than 64 MiB once their aliases are expanded"
  static std::string TooManyNodes();    // "makes the bundle larger than 4000000 nodes"
  static std::string OutputTooLarge();  // "makes the bundled document larger than 64 MiB"

 private:
  vantle::Status Refuse(std::string reason);

  std::size_t read_ = 0;
  std::size_t nodes_ = 0;
  std::size_t output_ = 0;
  std::optional<vantle::Error> refusal_;
};

}  // namespace corvel::bundle
