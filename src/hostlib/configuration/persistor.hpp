// Persistor: where a configuration record lives and how it is read and written.
#pragma once

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/data_interface.hpp"

namespace vantle::configuration {

class Persistor {
 public:
  virtual ~Persistor() = default;

  virtual bool Exists() = 0;
  virtual Status Load(DataInterface& data) = 0;
  virtual Status Save(DataInterface& data) = 0;
};

}  // namespace vantle::configuration
