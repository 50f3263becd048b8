// DiskPersistor: a configuration record kept in one file on disk. Loading creates
// the file's directory and puts the record in place of a missing or broken file.
// Writers in other processes are kept apart by a lock file beside the file.
#pragma once

#include <chrono>
#include <string>

#include "hostlib/configuration/file_lock.hpp"
#include "hostlib/configuration/persistor.hpp"

namespace vantle::configuration {

class DiskPersistor final : public Persistor {
 public:
  explicit DiskPersistor(std::string filePath, std::chrono::milliseconds lockWait = kLockWait)
      : filePath(std::move(filePath)), lock_(this->filePath, lockWait) {}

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
  // A permission error is returned; a file that is missing or cannot be read
  // for another reason gives none, as Load treats it.
  Result<std::optional<std::string>> ReadCurrent() override;
  // Keeps the bytes as "<file>.bak", but never an empty file over an older backup.
  Status KeepBackup(const std::string& bytes) override;

  const std::string& path() const { return filePath; }

 private:
  std::string filePath;
  FileLock lock_;
};

}  // namespace vantle::configuration
