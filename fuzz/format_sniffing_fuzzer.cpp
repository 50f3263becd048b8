// Format sniffing: whether a fetched document is JSON or YAML, and the
// Content-Type it would be sent with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "corvel/utils/format_sniffing.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

// Input: the document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvel::utils;
  const std::string_view document = corvel::fuzz::AsText(data, size);

  const bool json = IsJSON(document);
  (void)IsYaml(document);
  const auto type = ContentTypeFor("http://localhost:3000/api", document);
  FUZZ_CHECK(!type || *type == JSONContentType || *type == YAMLContentType, "a document has one of two types");

  // White space around a JSON value does not change what it is.
  FUZZ_CHECK(IsJSON(" \n\t" + std::string(document) + "\r\n ") == json, "surrounding white space is ignored");
  return 0;
}
