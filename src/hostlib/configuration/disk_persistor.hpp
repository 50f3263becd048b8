// DiskPersistor: a configuration record kept in one file on disk. Loading creates
// the file's directory and puts the record in place of a missing or broken file.
#pragma once

#include <string>

#include "hostlib/configuration/persistor.hpp"

namespace vantle::configuration {

class DiskPersistor final : public Persistor {
 public:
  explicit DiskPersistor(std::string filePath) : filePath(std::move(filePath)) {}

  bool Exists() override;

  // Reads the file into `data`. A permission error is returned and the file left
  // alone. A missing file, or one that does not decode, is replaced by `data` as
  // it then stands (a file that does not decode is first kept as "<file>.bak");
  // only a failure of that write is returned.
  Status Load(DataInterface& data) override;

  // Writes `data` over the file through WriteFileSafely.
  Status Save(DataInterface& data) override;

  const std::string& path() const { return filePath; }

 private:
  Status KeepBackup(const std::string& bytes);

  std::string filePath;
};

}  // namespace vantle::configuration
