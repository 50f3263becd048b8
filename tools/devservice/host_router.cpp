/*
 * Decides from the host name alone which service a request is for. The name is cut into labels at
 * its dots, must end in "localhost", and is then tried against fixed names and regional patterns
 * in turn, the first match setting the kind. A host that matches nothing keeps the kind Unknown,
 * with hostName filled in for the caller.
 */
#include "host_router.hpp"

#include <vector>

#include "url_parts.hpp"

namespace corvel::devservice {
namespace {

constexpr std::string_view kDomain = "localhost";

// The labels are views into `host`, whose characters must outlive them. Empty labels are kept and
// even an empty host gives one label, so back() is valid on the result.
std::vector<std::string_view> Labels(std::string_view host) {
  std::vector<std::string_view> labels;
  while (true) {
    const std::size_t dot = host.find('.');
    labels.push_back(host.substr(0, dot));
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return labels;
}

// An empty label is refused, so "cf..localhost" names no region.
bool IsRegionLabel(std::string_view label) {
  if (label.empty()) return false;
  for (const char c : label) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// "<prefix>.<region>.localhost" and, when `allowStage1`, "<prefix>.stage1.<region>.localhost".
bool MatchRegional(const std::vector<std::string_view>& labels, std::string_view prefix, bool allowStage1,
                   HostInfo& info) {
  // `info` is written only on a match, so a failed try leaves nothing behind for the next pattern.
  // The last label is not compared here; ClassifyHost has already done it.
  if (labels.size() == 3 && labels[0] == prefix && IsRegionLabel(labels[1])) {
    info.region = std::string(labels[1]);
    return true;
  }
  if (allowStage1 && labels.size() == 4 && labels[0] == prefix && labels[1] == "stage1" && IsRegionLabel(labels[2])) {
    info.region = std::string(labels[2]);
    info.stage1 = true;
    return true;
  }
  return false;
}

}  // namespace

HostInfo ClassifyHost(std::string_view hostHeader) {
  HostInfo info;
  info.hostName = HostNameOf(hostHeader);
  // These labels point into info.hostName, which must stay unchanged until matching is done.
  const auto labels = Labels(info.hostName);
  if (labels.size() < 2 || labels.back() != kDomain) return info;
  if (labels.size() == 2 && labels[0] == "devservice-staging") {
    info.kind = ServiceKind::DeveloperService;
    info.region = "staging";
  } else if (labels.size() == 2 && labels[0] == "devservice-dev") {
    info.kind = ServiceKind::DeveloperService;
    info.region = "development";
  } else if (MatchRegional(labels, "devservice", false, info)) {
    info.kind = ServiceKind::DeveloperService;
  } else if (MatchRegional(labels, "cf", true, info)) {
    info.kind = ServiceKind::CloudFoundry;
  } else if (MatchRegional(labels, "api", true, info)) {
    // The bare two-label form, here and for "iam" below, leaves the region empty.
    info.kind = ServiceKind::ApiEndpoint;
  } else if ((labels.size() == 2 && labels[0] == "uaa") || MatchRegional(labels, "uaa", false, info)) {
    info.kind = ServiceKind::Uaa;
  } else if ((labels.size() == 2 && labels[0] == "iam") || MatchRegional(labels, "iam", true, info)) {
    info.kind = ServiceKind::Iam;
  }
  return info;
}

std::string_view ServiceName(ServiceKind kind) {
  switch (kind) {
    case ServiceKind::DeveloperService:
      return "devservice";
    case ServiceKind::CloudFoundry:
      return "cf";
    case ServiceKind::ApiEndpoint:
      return "api";
    case ServiceKind::Uaa:
      return "uaa";
    case ServiceKind::Iam:
      return "iam";
    case ServiceKind::AppRoute:
      return "app";
    case ServiceKind::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace corvel::devservice
