// The plugin's self-description that the host asks for with "SendMetadata":
// name, versions, command namespaces and commands with their flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantle::plugin {

struct VersionType {
  std::int64_t Major = 0;
  std::int64_t Minor = 0;
  std::int64_t Build = 0;

  // "Major.Minor.Build"
  std::string String() const;
};

struct Namespace {
  std::string Name;  // as typed on the command line, possibly several words
  std::string Description;

  // The part of Name before its last space; empty for a one-word name.
  std::string ParentName() const;
};

struct Flag {
  std::string Name;  // without dashes
  std::string Description;
  bool HasValue = false;
};

struct Command {
  std::string Namespace;
  std::string Name;
  std::string Alias;
  std::string Description;
  std::string Usage;
  std::vector<Flag> Flags;

  // Namespace and Name joined by a space, trimmed.
  std::string FullName() const;
  // FullName, and the same built from Alias when there is one.
  std::vector<std::string> FullNames() const;
};

struct PluginMetadata {
  std::string Name;
  VersionType Version;
  VersionType MinCliVersion;
  std::vector<Namespace> Namespaces;
  std::vector<Command> Commands;
};

// The compact JSON form the host reads: every field under its own name, in
// declaration order, no white space and no final line break.
std::string EncodeMetadata(const PluginMetadata& metadata);

}  // namespace vantle::plugin
