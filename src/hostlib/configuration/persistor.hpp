// Persistor: where a configuration record lives and how it is read and written.
#pragma once

#include <optional>
#include <string>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/data_interface.hpp"
#include "hostlib/configuration/file_lock.hpp"

namespace vantle::configuration {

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
  // The file's bytes as they are now; none when there is no file (or nothing
  // newer than the record in memory).
  virtual Result<std::optional<std::string>> ReadCurrent() { return std::optional<std::string>(); }
  // Keeps bytes that did not decode before a change is written over them.
  virtual Status KeepBackup(const std::string& /*bytes*/) { return {}; }
};

}  // namespace vantle::configuration
