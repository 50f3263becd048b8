// Makes one self-contained document of a root document and the documents its
// `$ref`s name: referenced components go once under the root's components,
// other fragments inline, and every reference points inside the result.
#pragma once

#include <optional>

#include "corvel/bundle/budget.hpp"
#include "corvel/bundle/document_source.hpp"
#include "corvel/bundle/bundled_tree.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::bundle {

// Bundles `root`, read from `address`, charging the documents it reads and
// the bundled document to `budget` (which the root's reading charged before).
// Nothing when no reference of the root leads to another document, so that
// the root is sent as it is. An error names the file and the reference it
// refuses: "openapi.yaml: $ref '../x.yaml' leaves the folder of the document".
// The text of every tree is kept in `text`, which the bundle goes on reading.
// `output` is the format the bundle will be written in: a number it cannot
// write (.inf in a JSON bundle) is refused, naming the file.
vantle::Result<std::optional<BundledTree>> BundleTree(NodeTree root, const DocumentAddress& address,
                                                      DocumentFormat output, Budget& budget, DocumentSource& source,
                                                      TextStore& text);

}  // namespace corvel::bundle
