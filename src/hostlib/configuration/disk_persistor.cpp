#include "hostlib/configuration/disk_persistor.hpp"

#include "hostlib/configuration/file_system.hpp"
#include "hostlib/configuration/safe_file_write.hpp"

namespace vantle::configuration {

bool DiskPersistor::Exists() { return PathExists(filePath); }

Status DiskPersistor::Load(DataInterface& data) {
  if (auto made = MakeDirectories(DirectoryOf(filePath), 0700); !made) {
    if (made.error().kind == ErrorKind::PermissionDenied) return made;
    return Save(data);
  }
  const auto bytes = ReadWholeFile(filePath);
  if (!bytes) {
    if (bytes.error().kind == ErrorKind::PermissionDenied) return std::unexpected(bytes.error());
    return Save(data);
  }
  if (data.Unmarshal(*bytes)) return {};

  // The file is replaced by the record; whatever it held stays recoverable.
  if (auto kept = KeepBackup(*bytes); !kept) return kept;
  return Save(data);
}

Status DiskPersistor::Save(DataInterface& data) {
  const auto bytes = data.Marshal();
  if (!bytes) return std::unexpected(bytes.error());
  return WriteFileSafely(filePath, *bytes);
}

Status DiskPersistor::KeepBackup(const std::string& bytes) {
  // An empty file holds nothing worth keeping, and must not replace an older backup.
  if (bytes.empty()) return {};
  return WriteFileSafely(filePath + ".bak", bytes);
}

}  // namespace vantle::configuration
