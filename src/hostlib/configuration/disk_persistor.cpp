#include "hostlib/configuration/disk_persistor.hpp"

#include "hostlib/configuration/file_replacement.hpp"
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
  } else if (data.Unmarshal(*bytes)) {
    return {};
  }

  // The file is to be replaced: under the lock, and only if it still needs it
  // (another process starting at the same moment may have written it).
  auto held = LockForChange();
  if (!held) return std::unexpected(held.error());
  const auto current = ReadCurrent();
  if (!current) return std::unexpected(current.error());
  if (*current && data.Unmarshal(**current)) return {};
  // Whatever a file that does not decode held stays recoverable.
  if (*current) {
    if (auto kept = KeepBackup(**current); !kept) return kept;
  }
  return Save(data);
}

Status DiskPersistor::Save(DataInterface& data) {
  const auto bytes = data.Marshal();
  if (!bytes) return std::unexpected(bytes.error());
  return WriteFileSafely(filePath, *bytes);
}

Result<std::optional<std::string>> DiskPersistor::ReadCurrent() {
  auto bytes = ReadWholeFile(filePath);
  if (bytes) return std::optional<std::string>(std::move(*bytes));
  if (bytes.error().kind == ErrorKind::PermissionDenied) return std::unexpected(bytes.error());
  return std::optional<std::string>();
}

Status DiskPersistor::KeepBackup(const std::string& bytes) {
  // An empty file holds nothing worth keeping, and must not replace an older backup.
  if (bytes.empty()) return {};
  return WriteFileSafely(filePath + ".bak", bytes);
}

namespace {

class PreparedReplacement final : public PreparedSave {
 public:
  explicit PreparedReplacement(FileReplacement replacement) : replacement_(std::move(replacement)) {}
  Status Commit(DataInterface& data) override {
    const auto bytes = data.Marshal();
    if (!bytes) return std::unexpected(bytes.error());
    return replacement_.Commit(*bytes);
  }

 private:
  FileReplacement replacement_;
};

}  // namespace

Result<std::unique_ptr<PreparedSave>> DiskPersistor::PrepareSave(std::size_t room) {
  // A refresh killed while it waited for its answer left its prepared file.
  FileReplacement::RemoveLeftovers(filePath);
  auto replacement = FileReplacement::Reserve(filePath, room);
  if (!replacement) return std::unexpected(replacement.error());
  return std::make_unique<PreparedReplacement>(std::move(*replacement));
}

}  // namespace vantle::configuration
