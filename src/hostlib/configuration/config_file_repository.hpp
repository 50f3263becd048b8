// One host configuration file held in memory: read on first use, shared by
// readers, written back whole by every change. Load and save failures go to the
// error callback; the operation then goes on with the record in memory.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "hostlib/common/error.hpp"
#include "hostlib/configuration/cf_config_data.hpp"
#include "hostlib/configuration/persistor.hpp"
#include "hostlib/configuration/vt_config_data.hpp"

namespace vantle::configuration {

// Takes a load or save error. It may end the run by throwing; the file's lock is
// released on the way out.
using ErrorHandler = std::function<void(const Error&)>;

template <class Data>
class configFileRepository {
 public:
  configFileRepository(Data initial, std::unique_ptr<Persistor> filePersistor, ErrorHandler errorHandler)
      : data(std::move(initial)), persistor(std::move(filePersistor)), onError(std::move(errorHandler)) {}

  // Runs `read` on the record under the shared lock and returns its result.
  template <class Read>
  auto Get(Read&& read) {
    std::shared_lock guard(lock);
    EnsureLoaded();
    return std::forward<Read>(read)(std::as_const(data));
  }

  // Changes the record under the exclusive lock and saves the whole file. The
  // change stays in memory even when the save fails.
  template <class Change>
  void Set(Change&& change) {
    std::unique_lock guard(lock);
    EnsureLoaded();
    std::forward<Change>(change)(data);
    if (auto saved = persistor->Save(data); !saved) Report(saved.error());
  }

 private:
  void EnsureLoaded() {
    // The callback runs outside call_once so that a callback that throws does not
    // leave the load to be run again.
    std::optional<Error> failure;
    std::call_once(initOnce, [&] {
      if (auto loaded = persistor->Load(data); !loaded) failure = loaded.error();
    });
    if (failure) Report(*failure);
  }

  void Report(const Error& error) {
    if (onError) onError(error);
  }

  Data data;
  std::unique_ptr<Persistor> persistor;
  std::once_flag initOnce;
  std::shared_mutex lock;
  ErrorHandler onError;
};

using vtConfigRepository = configFileRepository<VTConfigData>;
using cfConfigRepository = configFileRepository<CFConfigData>;

}  // namespace vantle::configuration
