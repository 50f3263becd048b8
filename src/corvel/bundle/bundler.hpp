// Makes one self-contained document of a root document and the documents its
// `$ref`s name: referenced components go once under the root's components,
// other fragments inline, and every reference points inside the result.
#pragma once

#include <optional>

#include "corvel/bundle/document_source.hpp"
#include "corvel/bundle/document_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// Bundles `root`, read from `address` (its text was `rootBytes` long). Nothing
// when no reference of the root leads to another document, so that the root
// is sent as it is. An error names the file and the reference it refuses:
// "openapi.yaml: $ref '../x.yaml' leaves the folder of the document".
vantle::Result<std::optional<Tree>> BundleTree(const Tree& root, const DocumentAddress& address,
                                               std::size_t rootBytes, DocumentSource& source);

}  // namespace corvel::bundle
