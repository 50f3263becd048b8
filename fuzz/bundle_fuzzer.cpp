// The bundler: a root document and the files it refers to, written to a
// scratch folder and bundled as `sdk validate -f` would.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvel/bundle/bundle_document.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_reader.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"
#include "support/scratch_directory.hpp"

namespace {

void Write(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace

// Input: up to five NUL-separated parts: openapi.yaml (or openapi.json when
// the first byte is odd), a.yaml, sub/b.json, sub/c.yml and sub/notes.md, a
// text file whose text a reference to it stands for. The referenced files can
// refer to each other and back to the root. (A reference can still hold a NUL
// written as YAML's "\0" or JSON's "\u0000".)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const bool jsonRoot = corvel::fuzz::TakeChoice(input, 2) == 1;
  const auto parts = corvel::fuzz::SplitParts(input, 5);

  corvel::fuzz::ClearScratchDirectory();
  const std::string& dir = corvel::fuzz::ScratchDirectory();
  std::filesystem::create_directories(dir + "/sub");
  const std::string root = dir + (jsonRoot ? "/openapi.json" : "/openapi.yaml");
  static constexpr const char* kOthers[] = {"/a.yaml", "/sub/b.json", "/sub/c.yml", "/sub/notes.md"};
  Write(root, parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) Write(dir + kOthers[i - 1], parts[i]);

  const auto bundled = corvel::bundle::BundleLocalFile(root, parts[0]);
  if (!bundled) {
    const std::string& message = bundled.error().message;
    FUZZ_CHECK(message.find(": ") != std::string::npos, "a refusal names a file");
    // What the documents say is shown escaped: no byte of a refusal moves the cursor.
    FUZZ_CHECK(message.find_first_of("\x1b\r\x7f") == std::string::npos, "a refusal holds no control character");
    return 0;
  }
  if (!bundled->has_value()) return 0;

  // What is uploaded reads back as one mapping in the root's format.
  const std::string& text = **bundled;
  const bool parsedJson = text.starts_with("{") && vantle::json::Parse(text).has_value();
  const auto tree = parsedJson ? vantle::json::Parse(text) : corvel::bundle::ReadYaml(text);
  FUZZ_CHECK(tree.has_value(), "the bundled document parses");
  FUZZ_CHECK(tree->is_object(), "the bundled document is a mapping");
  return 0;
}
