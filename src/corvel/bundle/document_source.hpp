// Where the documents of a bundle come from: files below one folder, or URLs
// of one origin. The bundler asks a source to place a reference and to read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "corvel/bundle/document_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

struct DocumentAddress {
  std::string key;      // the same document always has the same key (canonical path, URL)
  std::string display;  // how messages name it: as the user would write it
  DocumentFormat format = DocumentFormat::Yaml;
  // What relative references in the document resolve against, when not `key`:
  // its path as reached, through any link to a folder on the way, so that
  // "../x.yaml" means what it says where it is written.
  std::string base = {};
};

class DocumentSource {
 public:
  virtual ~DocumentSource() = default;

  // The document that `path`, the part of a `$ref` before "#" as written, names
  // from the document `from`. Nothing when the reference is to be left as it is;
  // an error is the reason the reference is refused ("leaves the folder of the
  // document").
  virtual vantle::Result<std::optional<DocumentAddress>> Locate(const DocumentAddress& from,
                                                                std::string_view path) = 0;

  // The text of `document`; an error when it cannot be read or holds more than
  // `budget` bytes (the reason, as for Locate). A document larger than that is
  // refused as soon as its size is known, before it is read whole.
  virtual vantle::Result<std::string> Read(const DocumentAddress& document, std::size_t budget) = 0;
};

// The format a name's extension gives, in any case: ".json" is JSON, ".yaml"
// and ".yml" YAML, anything else text.
DocumentFormat FormatOfName(std::string_view name);

// Whether the last element of a slash-separated path ends in ".yaml", ".yml"
// or ".json".
bool HasDocumentExtension(std::string_view path);

// Whether an element of a slash-separated path starts with ".".
bool HasHiddenElement(std::string_view path);

}  // namespace corvel::bundle
