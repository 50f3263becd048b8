// Persistor: where a configuration record lives and how it is read and written.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/data_interface.hpp"
#include "hostlib/configuration/file_lock.hpp"

namespace vantle::configuration {

// A save made ready before the record's final content is known (see PrepareSave).
class PreparedSave {
 public:
  virtual ~PreparedSave() = default;
  // Writes the record as it now stands in place of the file; at most once.
  virtual Status Commit(DataInterface& data) = 0;
};

class Persistor {
 public:
  virtual ~Persistor() = default;

  virtual bool Exists() = 0;
  virtual Status Load(DataInterface& data) = 0;
  virtual Status Save(DataInterface& data) = 0;

  // For a change applied to the file as it is now, with other processes
  // writing it too. The defaults suit a record that no one else shares: there
  // is no lock to take and nothing newer to read than the record in memory.

  // Keeps other writers of the file out until the returned guard is dropped.
  virtual Result<FileLock::Held> LockForChange() { return FileLock::Held(); }
  // The same for a token refresh, whose holder keeps the lock across a request
  // to a token server: waits up to `holderMayTake` for another process's refresh.
  virtual Result<FileLock::Held> LockForRefresh(std::chrono::milliseconds /*holderMayTake*/) {
    return LockForChange();
  }
  // The file's bytes as they are now; none when there is no file (or nothing
  // newer than the record in memory).
  virtual Result<std::optional<std::string>> ReadCurrent() { return std::optional<std::string>(); }
  // Keeps bytes that did not decode before a change is written over them.
  virtual Status KeepBackup(const std::string& /*bytes*/) { return {}; }
  // Makes ready, under the lock, the save of content up to `room` bytes, so
  // that what can fail before the content is known fails now. The default
  // prepares nothing and saves at commit.
  virtual Result<std::unique_ptr<PreparedSave>> PrepareSave(std::size_t room);
};

inline Result<std::unique_ptr<PreparedSave>> Persistor::PrepareSave(std::size_t /*room*/) {
  class SaveAtCommit final : public PreparedSave {
   public:
    explicit SaveAtCommit(Persistor& persistor) : persistor_(persistor) {}
    Status Commit(DataInterface& data) override { return persistor_.Save(data); }

   private:
    Persistor& persistor_;
  };
  return std::make_unique<SaveAtCommit>(*this);
}

}  // namespace vantle::configuration
