// Loading a module that lives beside the running executable and finding its C
// entry point. Modules stay loaded until the process ends.
#pragma once

#include <string>

#include "hostlib/common/error.hpp"

namespace vantle {

// The address of `symbol` in the module `fileName` of the executable's directory.
Result<void*> LoadModuleSymbol(const std::string& fileName, const std::string& symbol);

template <class Function>
Result<Function> LoadModuleEntry(const std::string& fileName, const std::string& symbol) {
  auto address = LoadModuleSymbol(fileName, symbol);
  if (!address) return std::unexpected(address.error());
  return reinterpret_cast<Function>(*address);
}

}  // namespace vantle
