// Opening a shared library of the system by its soname when a command first
// needs it, and resolving the functions it calls. Libraries that only some
// commands need cost the other runs nothing at start-up this way.
#pragma once

#include <string>
#include <utility>

#include "hostlib/common/error.hpp"

namespace vantle {

class SystemLibrary {
 public:
  // Opens `soname` through the dynamic linker's usual search (the ld.so cache,
  // as for a library linked at build time). `package` is the Debian package that
  // provides it, named in the error so that the user knows what to install.
  static Result<SystemLibrary> Open(std::string soname, std::string package);

  SystemLibrary(SystemLibrary&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)),
        soname_(std::move(other.soname_)),
        package_(std::move(other.package_)) {}
  SystemLibrary& operator=(SystemLibrary&&) = delete;
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  // Closes the library unless KeepLoaded was called.
  ~SystemLibrary();

  // Sets `function` to the library's `name`.
  template <class Function>
  Status Resolve(Function& function, const char* name) const {
    auto address = Symbol(name);
    if (!address) return std::unexpected(address.error());
    function = reinterpret_cast<Function>(*address);
    return {};
  }

  // Leaves the library loaded for the rest of the process, for functions
  // resolved from it that stay in use until the process ends.
  void KeepLoaded() { handle_ = nullptr; }

 private:
  SystemLibrary(void* handle, std::string soname, std::string package)
      : handle_(handle), soname_(std::move(soname)), package_(std::move(package)) {}

  Result<void*> Symbol(const char* name) const;

  void* handle_;  // null once kept loaded
  std::string soname_;
  std::string package_;
};

// The message for a library that cannot be used: what failed, and what to install.
std::string MissingLibraryMessage(const std::string& soname, const std::string& package, const std::string& reason);

}  // namespace vantle
