// Test archives written with libzip, byte surgery on written archives, and a
// snapshot of a directory tree to prove what an unpacking did not touch.
#pragma once

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace corvel::utils::fixtures {

struct Entry {
  enum class Type { File, Directory, SymbolicLink };

  std::string name;
  std::string content;  // a link's target for a symbolic link
  Type type = Type::File;
  // Permission bits recorded as made on Unix; none means made on MS-DOS.
  std::optional<std::uint32_t> unixMode = 0644;
  bool compressed = true;
  // The system the mode bits say made the entry.
  zip_uint8_t madeBy = ZIP_OPSYS_UNIX;
};

inline Entry File(std::string name, std::string content, std::optional<std::uint32_t> unixMode = 0644) {
  return Entry{std::move(name), std::move(content), Entry::Type::File, unixMode, true};
}
inline Entry Directory(std::string name, std::optional<std::uint32_t> unixMode = 0755) {
  return Entry{std::move(name), "", Entry::Type::Directory, unixMode, true};
}
inline Entry SymbolicLink(std::string name, std::string target) {
  return Entry{std::move(name), std::move(target), Entry::Type::SymbolicLink, 0777, false};
}
inline Entry Stored(Entry entry) {
  entry.compressed = false;
  return entry;
}
// The same mode bits, recorded as made on another system (ZIP_OPSYS_DOS: "FAT").
inline Entry MadeBy(Entry entry, zip_uint8_t system) {
  entry.madeBy = system;
  return entry;
}

// Writes `entries` in order as the archive `path`. Names are stored as given,
// hostile or not.
inline ::testing::AssertionResult WriteZip(const std::filesystem::path& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return ::testing::AssertionFailure() << "zip_open failed with " << error;
  for (const Entry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, 0) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                           << "adding " << entry.name << ": " << zip_strerror(archive);
      zip_discard(archive);
      return failure;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // The file-type bits of a Unix mode as zip records them, whatever the
    // system writing the archive.
    std::uint32_t type = 0100000;
    if (entry.type == Entry::Type::Directory) type = 0040000;
    if (entry.type == Entry::Type::SymbolicLink) type = 0120000;
    if (entry.unixMode) {
      zip_file_set_external_attributes(archive, at, 0, entry.madeBy, (type | *entry.unixMode) << 16);
    } else {
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_DOS, entry.type == Entry::Type::Directory ? 0x10 : 0);
    }
    zip_set_file_compression(archive, at, entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) {
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "zip_close: " << zip_strerror(archive);
    zip_discard(archive);
    return failure;
  }
  return ::testing::AssertionSuccess();
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes a file, creating its missing parent directories first.
inline void PutFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  WriteBytes(path, content);
}

// Replaces every occurrence of `from` by `to` (same length) in the file's bytes:
// in an archive this reaches both the local header and the central directory.
inline ::testing::AssertionResult PatchBytes(const std::filesystem::path& path, const std::string& from,
                                             const std::string& to) {
  if (from.size() != to.size()) return ::testing::AssertionFailure() << "patch changes the length";
  std::string bytes = ReadBytes(path);
  std::size_t count = 0;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++count;
  }
  if (count == 0) return ::testing::AssertionFailure() << "nothing to patch";
  WriteBytes(path, bytes);
  return ::testing::AssertionSuccess();
}

// Everything below `root`, path to a description of type, permission and content,
// leaving out the subtree `except`. Links are described, never followed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root,
                                                   const std::filesystem::path& except = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (!except.empty() && path == except) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = fs::symlink_status(path);
    std::ostringstream description;
    description << static_cast<int>(status.type()) << " " << std::oct << static_cast<unsigned>(status.permissions());
    if (fs::is_symlink(status)) description << " -> " << fs::read_symlink(path).string();
    if (fs::is_regular_file(status)) description << " " << ReadBytes(path);
    tree[fs::relative(path, root).string()] = description.str();
  }
  return tree;
}

}  // namespace corvel::utils::fixtures
