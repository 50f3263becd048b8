// DataInterface: a record that a configuration file holds, able to give the
// file's bytes and to take them back.
#pragma once

#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"

namespace vantle::configuration {

class DataInterface {
 public:
  virtual ~DataInterface() = default;

  // The file's bytes for the record as it now stands.
  virtual Result<std::string> Marshal() = 0;
  // Merges the file's bytes into the record. Fields the bytes do not mention keep
  // their value; on a decoding error the fields read so far stay filled.
  virtual Status Unmarshal(std::string_view bytes) = 0;
};

}  // namespace vantle::configuration
