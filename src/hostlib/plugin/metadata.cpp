/*
 * Turns a plugin's description into JSON and derives the full names of its commands.
 * EncodeMetadata builds the tree from the top and hands each nested value to the ToJSON overload
 * for its type; json::Encode then writes the text. The order of the assignments is the order of
 * the fields in the output, so moving a line changes what the host receives.
 */
#include "hostlib/plugin/metadata.hpp"

#include "hostlib/common/ascii_space.hpp"
#include "hostlib/common/format.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace vantle::plugin {
namespace {

json::Ordered ToJSON(const VersionType& version) {
  json::Ordered out = json::Ordered::object();
  out["Major"] = version.Major;
  out["Minor"] = version.Minor;
  out["Build"] = version.Build;
  return out;
}

json::Ordered ToJSON(const Namespace& ns) {
  json::Ordered out = json::Ordered::object();
  out["Name"] = ns.Name;
  out["Description"] = ns.Description;
  return out;
}

json::Ordered ToJSON(const Flag& flag) {
  json::Ordered out = json::Ordered::object();
  out["Name"] = flag.Name;
  out["Description"] = flag.Description;
  out["HasValue"] = flag.HasValue;
  return out;
}

json::Ordered ToJSON(const Command& command) {
  json::Ordered out = json::Ordered::object();
  out["Namespace"] = command.Namespace;
  out["Name"] = command.Name;
  out["Alias"] = command.Alias;
  out["Description"] = command.Description;
  out["Usage"] = command.Usage;
  // Created as an array so that a command without flags gives [] and not null.
  json::Ordered flags = json::Ordered::array();
  for (const Flag& flag : command.Flags) flags.push_back(ToJSON(flag));
  out["Flags"] = std::move(flags);
  return out;
}

}  // namespace

std::string VersionType::String() const { return fmt::Sprintf("%d.%d.%d", Major, Minor, Build); }

// "a b c" has its last space at index 3, so the parent is "a b"; repeated calls climb one word at
// a time until the result is empty.
std::string Namespace::ParentName() const {
  const auto space = Name.rfind(' ');
  return space == std::string::npos ? std::string() : Name.substr(0, space);
}

// Trimming covers an empty Namespace: " " + "list" becomes "list".
std::string Command::FullName() const { return std::string(TrimASCIISpace(Namespace + " " + Name)); }

// FullName stays at the front, and the list is never empty.
std::vector<std::string> Command::FullNames() const {
  std::vector<std::string> names{FullName()};
  if (!Alias.empty()) names.emplace_back(TrimASCIISpace(Namespace + " " + Alias));
  return names;
}

std::string EncodeMetadata(const PluginMetadata& metadata) {
  json::Ordered out = json::Ordered::object();
  out["Name"] = metadata.Name;
  out["Version"] = ToJSON(metadata.Version);
  out["MinCliVersion"] = ToJSON(metadata.MinCliVersion);
  json::Ordered namespaces = json::Ordered::array();
  for (const Namespace& ns : metadata.Namespaces) namespaces.push_back(ToJSON(ns));
  out["Namespaces"] = std::move(namespaces);
  json::Ordered commands = json::Ordered::array();
  for (const Command& command : metadata.Commands) commands.push_back(ToJSON(command));
  out["Commands"] = std::move(commands);
  return json::Encode(out);
}

}  // namespace vantle::plugin
