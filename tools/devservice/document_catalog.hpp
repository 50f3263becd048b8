// The OpenAPI documents the stand-in knows by address: those served on the
// routes of started applications and those the fixture publishes by URL.
// Validation and generation by URL read them here, never from the network.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.hpp"

namespace corvel::devservice {

class DocumentCatalog {
 public:
  explicit DocumentCatalog(const Fixture& fixture);

  // True when `hostName` (lower case, without port) is an application's route
  // or the host of a published document.
  bool ServesHost(std::string_view hostName) const;

  const Document* Find(std::string_view hostName, std::string_view path) const;
  const Document* FindByUrl(std::string_view url) const;

 private:
  struct Entry {
    std::string host;
    std::string path;
    const Document* document;
  };
  std::vector<Entry> entries_;
  std::set<std::string> hosts_;
};

}  // namespace corvel::devservice
