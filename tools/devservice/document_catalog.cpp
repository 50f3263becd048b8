/*
 * Flattens the fixture into one list of host, path and document when constructed, and answers
 * lookups by scanning it in order, so the first match wins and application routes come before
 * published documents. Hosts are kept in a set of their own, since a stopped application's host
 * still counts as served although no document is found there. The entries point into the fixture,
 * which must outlive the catalog and keep its lists unchanged.
 */
#include "document_catalog.hpp"

#include "url_parts.hpp"

namespace corvel::devservice {

DocumentCatalog::DocumentCatalog(const Fixture& fixture) {
  for (const auto& space : fixture.spaces) {
    for (const auto& app : space.apps) {
      for (const auto& route : app.routes) {
        const auto parts = ParseUrl(route);
        if (!parts) continue;
        hosts_.insert(parts->host);
        // A stopped application's routes answer nothing, as on the platform.
        if (!app.document || app.state != "STARTED") continue;
        // With documentPath "/openapi.json", a route path of "/" must give "/openapi.json", not
        // "//openapi.json", because Find compares paths exactly.
        const std::string prefix = parts->path == "/" ? std::string{} : parts->path;
        entries_.push_back({parts->host, prefix + app.documentPath, &*app.document});
      }
    }
  }
  for (const auto& published : fixture.documents) {
    const auto parts = ParseUrl(published.url);
    if (!parts) continue;
    hosts_.insert(parts->host);
    entries_.push_back({parts->host, parts->path, &published.document});
  }
}

bool DocumentCatalog::ServesHost(std::string_view hostName) const { return hosts_.contains(std::string(hostName)); }

const Document* DocumentCatalog::Find(std::string_view hostName, std::string_view path) const {
  for (const auto& entry : entries_) {
    if (entry.host == hostName && entry.path == path) return entry.document;
  }
  return nullptr;
}

const Document* DocumentCatalog::FindByUrl(std::string_view url) const {
  const auto parts = ParseUrl(url);
  if (!parts || parts->scheme.empty()) return nullptr;
  return Find(parts->host, parts->path);
}

}  // namespace corvel::devservice
