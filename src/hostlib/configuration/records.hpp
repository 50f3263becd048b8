// The records kept in the host's configuration files and shared by the plugin
// context, token refresh and the service clients.
#pragma once

#include <cstdint>
#include <string>

namespace vantle::configuration {

struct Account {
  std::string GUID;
  std::string Name;
  std::string Owner;
  bool operator==(const Account&) const = default;
};

struct PluginRepo {
  std::string Name;
  std::string URL;
  bool operator==(const PluginRepo&) const = default;
};

struct QuotaFields {
  std::string GUID;  // key "guid", left out when empty
  std::string Name;  // "name"
  std::int64_t MemoryLimitInMB = 0;          // "memory_limit"
  std::int64_t InstanceMemoryLimitInMB = 0;  // "instance_memory_limit"
  std::int64_t RoutesLimit = 0;              // "total_routes"
  std::int64_t ServicesLimit = 0;            // "total_services"
  bool NonBasicServicesAllowed = false;      // "non_basic_services_allowed"
  std::int64_t AppInstanceLimit = 0;         // "app_instance_limit"
  bool operator==(const QuotaFields&) const = default;
};

struct OrganizationFields {
  std::string GUID;
  std::string Name;
  QuotaFields QuotaDefinition;
  bool operator==(const OrganizationFields&) const = default;
};

struct SpaceFields {
  std::string GUID;
  std::string Name;
  bool AllowSSH = false;
  bool operator==(const SpaceFields&) const = default;
};

// One token server's pair as the files keep it: the access token with its type
// in front ("bearer <token>") and the refresh token. Both are stored together.
struct TokenPair {
  std::string AccessToken;
  std::string RefreshToken;
  bool operator==(const TokenPair&) const = default;
};

// An IAM token answer: the IAM pair (VT file) and the UAA pair (Cloud Foundry file).
struct IAMTokenPairs {
  TokenPair IAM;
  TokenPair UAA;
};

// Decoded from the IAM access token, never stored.
struct AccountsInfo {
  std::string AccountID;     // "bss"
  std::string LDXAccountID;  // "ldx"
};
struct IAMTokenInfo {
  AccountsInfo Accounts;  // "account"
};

// Decoded from the UAA access token, never stored.
struct UAATokenInfo {
  std::string Username;  // "user_name"
  std::string Email;     // "email"
  std::string UserGUID;  // "user_id"
};

}  // namespace vantle::configuration
