// The host configuration store: the VT file and the Cloud Foundry file offered
// as one ReadWriter. Creating it reads nothing; each file is loaded when first used.
#pragma once

#include <memory>
#include <string>

#include "hostlib/common/host_settings.hpp"
#include "hostlib/configuration/config_file_repository.hpp"
#include "hostlib/configuration/persistor.hpp"
#include "hostlib/configuration/read_writer.hpp"

namespace vantle::configuration {

// Over the files at CFConfigFilePath() and ConfigFilePath(). `settings` gives
// the default plugin repositories and information service.
std::unique_ptr<ReadWriter> NewCoreConfig(const HostSettings& settings, ErrorHandler errHandler);

std::unique_ptr<ReadWriter> NewCoreConfigFromPath(const std::string& cfConfigPath, const std::string& vtConfigPath,
                                                  const HostSettings& settings, ErrorHandler errHandler);

// Each file starts from its default record, which carries the default plugin
// repository only when the persistor says the file does not exist yet.
std::unique_ptr<ReadWriter> NewCoreConfigFromPersistor(std::unique_ptr<Persistor> cfPersistor,
                                                       std::unique_ptr<Persistor> vtPersistor,
                                                       const HostSettings& settings, ErrorHandler errHandler);

}  // namespace vantle::configuration
