// One host configuration file held in memory: read on first use, shared by
// readers. Other processes write the file too, so a change is applied to the
// file as it is now, under the file's lock, and the record in memory takes what
// the file then holds. Load and save failures go to the error callback; the
// operation then goes on with the record in memory.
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
      : defaults(initial), data(std::move(initial)), persistor(std::move(filePersistor)),
        onError(std::move(errorHandler)) {}

  // Runs `read` on the record under the shared lock and returns its result.
  template <class Read>
  auto Get(Read&& read) {
    EnsureLoaded();
    std::shared_lock guard(lock);
    return std::forward<Read>(read)(std::as_const(data));
  }

  // Applies `change` to the file as it is now and saves it: under the file's
  // lock the file is read afresh, the change sets its fields in what was read,
  // and the result is written. When the file is missing or does not decode
  // (kept as "<file>.bak"), the change goes into the record in memory and that is
  // written, as the first load would. The change stays in memory even when the
  // lock or the save fails; the file is then as it was.
  template <class Change>
  void Set(Change&& change) {
    // Lock order, everywhere: the first load, the file's lock, the record's lock.
    EnsureLoaded();
    std::optional<Error> failure = ApplyToFile(std::forward<Change>(change));
    if (failure) Report(*failure);
  }

  // Runs `refresh` (which stores new tokens through Set) holding the file's
  // lock, so that other processes wait for its outcome. But when the file then
  // holds other tokens than the record held when the refresh was asked for
  // (`sameTokens` false), another process or thread has refreshed meanwhile:
  // the record takes the file's content and `refresh` does not run.
  template <class SameTokens, class Refresh>
  Status RefreshOnce(SameTokens&& sameTokens, Refresh&& refresh) {
    EnsureLoaded();
    // The tokens that were refused: those in memory now, before any wait.
    const Data refused = Get([](const Data& current) { return current; });
    auto held = persistor->LockForChange();
    if (!held) return std::unexpected(held.error());
    {
      std::unique_lock guard(lock);
      std::optional<Data> fresh = ReadFresh();
      if (fresh && !sameTokens(refused, std::as_const(*fresh))) {
        data = std::move(*fresh);
        return {};
      }
    }
    return std::forward<Refresh>(refresh)();
  }

  // Every operation runs this first, holding no lock: concurrent first
  // operations wait here until the one load is done, and nothing touches the
  // record before. The load may repair the file under the file's lock.
  void EnsureLoaded() {
    // The callback runs outside call_once so that a callback that throws does not
    // leave the load to be run again.
    std::optional<Error> failure;
    std::call_once(initOnce, [&] {
      if (auto loaded = persistor->Load(data); !loaded) failure = loaded.error();
    });
    if (failure) Report(*failure);
  }

  template <class Change>
  std::optional<Error> ApplyToFile(Change&& change) {
    auto held = persistor->LockForChange();
    std::unique_lock guard(lock);
    if (!held) {
      change(data);
      return held.error();
    }
    const auto current = persistor->ReadCurrent();
    if (!current) {
      change(data);
      return current.error();
    }
    if (*current) {
      Data fresh = defaults;
      if (fresh.Unmarshal(**current)) {
        data = std::move(fresh);
      } else if (auto kept = persistor->KeepBackup(**current); !kept) {
        change(data);
        return kept.error();
      }
    }
    change(data);
    if (auto saved = persistor->Save(data); !saved) return saved.error();
    return std::nullopt;
  }

  // The file's record as it is now; none when it is missing or does not decode.
  std::optional<Data> ReadFresh() {
    const auto current = persistor->ReadCurrent();
    if (!current || !*current) return std::nullopt;
    Data fresh = defaults;
    if (!fresh.Unmarshal(**current)) return std::nullopt;
    return fresh;
  }

  void Report(const Error& error) {
    if (onError) onError(error);
  }

  const Data defaults;  // what the record held before the first load
  Data data;
  std::unique_ptr<Persistor> persistor;
  std::once_flag initOnce;
  std::shared_mutex lock;
  ErrorHandler onError;
};

using vtConfigRepository = configFileRepository<VTConfigData>;
using cfConfigRepository = configFileRepository<CFConfigData>;

}  // namespace vantle::configuration
