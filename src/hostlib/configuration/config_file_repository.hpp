// One host configuration file held in memory: read on first use, shared by
// readers. Other processes write the file too, so a change is applied to the
// file as it is now, under the file's lock, and the record in memory takes what
// the file then holds. Load and save failures go to the error callback; the
// operation then goes on with the record in memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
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

  // A change whose content becomes known only after a request (new tokens from
  // a token server), made ready before the request: the file's lock is held,
  // the file's record as it is now is read, and the file's next content has
  // room on the disk. Dropping it unused lets the lock go and leaves the file
  // as it was.
  class PreparedChange {
   public:
    // The file's record as it is now; the record in memory when the file is
    // missing or does not decode (then kept as "<file>.bak").
    const Data& Current() const { return current_; }

    // The record in memory takes the file's, and nothing is written: another
    // writer's change is adopted.
    void Adopt() {
      std::unique_lock guard(repository_->lock);
      repository_->data = current_;
    }

    // Applies `change` to the file's record as it is now and writes the
    // result with one write of the file. The record in memory takes the result
    // even when the write fails; the failure goes to the error callback and is
    // returned.
    template <class Change>
    Status Commit(Change&& change) {
      // A writer that does not take the lock may have changed the file while
      // the request ran: the change goes into what the file holds now. Should
      // the file no longer read, the record read before still takes it.
      {
        std::unique_lock guard(repository_->lock);
        std::size_t fileSize = 0;
        if (auto now = repository_->RecordNow(fileSize)) current_ = std::move(*now);
      }
      std::forward<Change>(change)(current_);
      const Status saved = save_->Commit(current_);
      Adopt();
      if (!saved) repository_->Report(saved.error());
      return saved;
    }

   private:
    friend class configFileRepository;
    PreparedChange(configFileRepository& repository, FileLock::Held held, Data current,
                   std::unique_ptr<PreparedSave> save)
        : repository_(&repository), held_(std::move(held)), current_(std::move(current)), save_(std::move(save)) {}

    configFileRepository* repository_;
    FileLock::Held held_;  // let go last, once an unused save is gone
    Data current_;
    std::unique_ptr<PreparedSave> save_;
  };

  // Prepares a change whose file content may grow by `margin` bytes, waiting up
  // to `lockWait` for another holder of the file's lock. A failure goes to the
  // error callback and is returned.
  Result<PreparedChange> PrepareChange(std::chrono::milliseconds lockWait, std::size_t margin) {
    EnsureLoaded();
    auto prepared = TryPrepareChange(lockWait, margin);
    if (!prepared) Report(prepared.error());
    return prepared;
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
    std::size_t fileSize = 0;
    auto now = RecordNow(fileSize);
    if (!now) {
      change(data);
      return now.error();
    }
    data = std::move(*now);
    change(data);
    if (auto saved = persistor->Save(data); !saved) return saved.error();
    return std::nullopt;
  }

  Result<PreparedChange> TryPrepareChange(std::chrono::milliseconds lockWait, std::size_t margin) {
    auto held = persistor->LockForRefresh(lockWait);
    if (!held) return std::unexpected(held.error());
    std::size_t fileSize = 0;
    Result<Data> now = [&] {
      std::unique_lock guard(lock);
      return RecordNow(fileSize);
    }();
    if (!now) return std::unexpected(now.error());
    const auto bytes = now->Marshal();
    if (!bytes) return std::unexpected(bytes.error());
    auto save = persistor->PrepareSave(std::max(fileSize, bytes->size()) + margin);
    if (!save) return std::unexpected(save.error());
    return PreparedChange(*this, std::move(*held), std::move(*now), std::move(*save));
  }

  // Under the file's lock and the record's: the file's record as it is now, or
  // the record in memory when the file is missing or does not decode (its
  // bytes are then kept as a backup). `fileSize` gets the file's length.
  Result<Data> RecordNow(std::size_t& fileSize) {
    const auto current = persistor->ReadCurrent();
    if (!current) return std::unexpected(current.error());
    if (!*current) return data;
    fileSize = (*current)->size();
    Data fresh = defaults;
    if (fresh.Unmarshal(**current)) return fresh;
    if (auto kept = persistor->KeepBackup(**current); !kept) return std::unexpected(kept.error());
    return data;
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
