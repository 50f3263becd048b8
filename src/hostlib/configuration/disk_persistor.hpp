// DiskPersistor: a configuration record kept in one file on disk. Loading creates
// the file's directory and puts the record in place of a missing or broken file.
// Writers in other processes are kept apart by a lock file beside the file.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "hostlib/configuration/file_lock.hpp"
#include "hostlib/configuration/persistor.hpp"

namespace vantle::configuration {

class DiskPersistor final : public Persistor {
 public:
  // Changes wait kLockWait for another holder of the lock, refreshes as long as
  // the refresh asks for.
  explicit DiskPersistor(std::string filePath) : filePath(std::move(filePath)), lock_(this->filePath, kLockWait) {}
  // Every change and refresh waits `lockWait` at most.
  DiskPersistor(std::string filePath, std::chrono::milliseconds lockWait)
      : filePath(std::move(filePath)), lock_(this->filePath, lockWait), fixedLockWait_(lockWait) {}

  bool Exists() override;

  // Reads the file into `data`. A permission error is returned and the file left
  // alone. A missing file, or one that does not decode, is replaced by `data` as
  // it then stands (a file that does not decode is first kept as "<file>.bak"),
  // under the file's lock and unless another process repaired it meanwhile; only
  // a failure of that write (or of the lock) is returned.
  Status Load(DataInterface& data) override;

  // Writes `data` over the file through WriteFileSafely.
  Status Save(DataInterface& data) override;

  Result<FileLock::Held> LockForChange() override { return lock_.Acquire(); }
  Result<FileLock::Held> LockForRefresh(std::chrono::milliseconds holderMayTake) override {
    return lock_.Acquire(fixedLockWait_.value_or(holderMayTake));
  }
  // A permission error is returned; a file that is missing or cannot be read
  // for another reason gives none, as Load treats it.
  Result<std::optional<std::string>> ReadCurrent() override;
  // Keeps the bytes as "<file>.bak", but never an empty file over an older backup.
  Status KeepBackup(const std::string& bytes) override;
  // The temporary file beside the file, with `room` bytes reserved on the disk
  // and synced; its commit writes the record in one write and renames it into
  // place. Temporary files that killed writers left beside the file go first.
  Result<std::unique_ptr<PreparedSave>> PrepareSave(std::size_t room) override;

  const std::string& path() const { return filePath; }

 private:
  std::string filePath;
  FileLock lock_;
  std::optional<std::chrono::milliseconds> fixedLockWait_;
};

}  // namespace vantle::configuration
