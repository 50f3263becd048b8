// Documents read from local files: only regular .yaml, .yml and .json files
// below one folder, none of them hidden or inside a hidden folder. A file is
// opened below the folder without following a link out of it, and the file
// opened when a reference is checked is the one read.
#pragma once

#include <filesystem>

#include "corvel/bundle/document_source.hpp"
#include "corvel/bundle/open_beneath.hpp"
#include "hostlib/platform/unique_fd.hpp"

namespace corvel::bundle {

// The folder the files of a document may come from: the working directory
// when the root document lies inside it, otherwise the root's own folder.
// Both paths are canonical.
std::filesystem::path AllowedFolder(const std::filesystem::path& root, const std::filesystem::path& workingDirectory);

class FileSource final : public DocumentSource {
 public:
  // `folder` is canonical. It is opened here: every file is then opened below
  // that folder, whatever its path names later.
  explicit FileSource(std::filesystem::path folder,
                      BeneathResolution resolution = BeneathResolution::KernelFirst);

  vantle::Result<std::optional<DocumentAddress>> Locate(const DocumentAddress& from, std::string_view path) override;
  vantle::Result<std::string> Read(const DocumentAddress& document, std::size_t budget) override;

 private:
  // Why `path` (absolute, normal) may not be read, or nothing when it may.
  std::optional<std::string> Refusal(const std::filesystem::path& path) const;
  // Opens `path` (absolute, normal, below the folder): the file and where it
  // is once links are followed, or the reason it may not be read.
  vantle::Result<OpenedBeneath> Open(const std::filesystem::path& path) const;

  std::filesystem::path folder_;
  vantle::UniqueFd folderFile_;
  int folderError_ = 0;
  BeneathResolution resolution_;
  // The file Locate opened last, which Read reads when asked for it.
  std::string openedKey_;
  vantle::UniqueFd opened_;
};

}  // namespace corvel::bundle
