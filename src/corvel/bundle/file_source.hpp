// Documents read from local files: only regular .yaml, .yml and .json files
// below one folder, none of them hidden or inside a hidden folder.
#pragma once

#include <filesystem>

#include "corvel/bundle/document_source.hpp"

namespace corvel::bundle {

// The folder the files of a document may come from: the working directory
// when the root document lies inside it, otherwise the root's own folder.
// Both paths are canonical.
std::filesystem::path AllowedFolder(const std::filesystem::path& root, const std::filesystem::path& workingDirectory);

class FileSource final : public DocumentSource {
 public:
  // `folder` is canonical.
  explicit FileSource(std::filesystem::path folder) : folder_(std::move(folder)) {}

  vantle::Result<std::optional<DocumentAddress>> Locate(const DocumentAddress& from, std::string_view path) override;
  vantle::Result<std::string> Read(const DocumentAddress& document, std::size_t budget) override;

 private:
  // Why `path` (absolute, normal) may not be read, or nothing when it may.
  std::optional<std::string> Refusal(const std::filesystem::path& path) const;

  std::filesystem::path folder_;
};

}  // namespace corvel::bundle
