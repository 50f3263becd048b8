// Archive extraction: an SDK archive unpacked below a target directory, the
// archive either the input's bytes as they are or built from entries the input
// describes. Whatever the archive holds, nothing may appear outside the target.
#include <sys/stat.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "corvel/utils/unzip.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"
#include "support/scratch_directory.hpp"
#include "support/service_setup.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRootMarker = "@ROOT@";
constexpr std::string_view kKeptText = "must stay";

std::string ReplaceRootMarker(std::string name, const std::string& root) {
  for (auto at = name.find(kRootMarker); at != std::string::npos; at = name.find(kRootMarker, at + root.size())) {
    name.replace(at, kRootMarker.size(), root);
  }
  return name;
}

// Each entry part: a choice byte (file, directory, symbolic link, file with the
// permission bits of the next byte), then "name=content". "@ROOT@" in a name
// stands for the scratch root, so that absolute names can aim at the watched tree.
void BuildArchive(const std::string& path, std::string_view input, const std::string& root) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return;
  for (std::string_view part : corvel::fuzz::SplitParts(input, 16)) {
    const auto kind = corvel::fuzz::TakeChoice(part, 4);
    const auto modeBits = static_cast<zip_uint32_t>(kind == 3 ? corvel::fuzz::TakeChoice(part, 512) : 0644);
    const auto equals = part.find('=');
    const std::string name = ReplaceRootMarker(std::string(part.substr(0, equals)), root);
    const std::string_view content = equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    if (name.empty()) continue;

    zip_int64_t index = -1;
    zip_uint32_t type = S_IFREG;
    if (kind == 1) {
      index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      type = S_IFDIR;
    } else {
      zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
      if (!source) continue;
      index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
      if (kind == 2) type = S_IFLNK;
    }
    if (index >= 0) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (type | modeBits) << 16);
  }
  if (zip_close(archive) != 0) zip_discard(archive);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsInside(const fs::path& path, const fs::path& directory) {
  const auto relative = path.lexically_relative(directory);
  return !relative.empty() && *relative.begin() != "..";
}

// Outside the target only the archive's neighbour and its file, unchanged; inside
// it nothing is a symbolic link, so nothing there leads out either.
void CheckNothingOutside(const fs::path& root, const fs::path& target, const fs::path& outside) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path& path = it->path();
    if (IsInside(path, target)) {
      FUZZ_CHECK(!it->is_symlink(), "nothing unpacked is a symbolic link");
      continue;
    }
    FUZZ_CHECK(path == target || path == outside || path == outside / "kept.txt",
               "nothing is unpacked outside the target");
  }
  FUZZ_CHECK(ReadFile(outside / "kept.txt") == kKeptText, "files outside the target stay as they were");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvel::fuzz::PrepareServiceClients();
  (void)corvel::fuzz::ScratchDirectory();
  return 0;
}

// Input: a choice byte (the bytes are the archive, or describe its entries),
// then the archive or the NUL-separated entries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const bool described = corvel::fuzz::TakeChoice(input, 2) == 1;

  corvel::fuzz::ClearScratchDirectory();
  const fs::path root = corvel::fuzz::ScratchDirectory();
  const fs::path target = root / "out";
  const fs::path outside = root / "beside";
  fs::create_directories(target);
  fs::create_directories(outside);
  WriteFile(outside / "kept.txt", kKeptText);

  const std::string archive = target / "MyApi.zip";
  if (described) {
    BuildArchive(archive, input, root.string());
  } else {
    WriteFile(archive, input);
  }
  (void)corvel::utils::Unzip(archive, target.string());
  CheckNothingOutside(root, target, outside);
  return 0;
}
