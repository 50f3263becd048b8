/*
 * Pins down the exact JSON text that EncodeMetadata produces, and the version strings and command
 * names derived from the same records. The JSON is compared as one whole string, so field order,
 * spacing and escaping all count. The name tests call the helper methods directly on hand-built
 * values.
 */
#include "hostlib/plugin/metadata.hpp"

#include <gtest/gtest.h>

namespace vantle::plugin {
namespace {

TEST(PluginMetadata, EncodesCompactlyInFieldOrderWithHTMLSafeEscapes) {
  // Build is 2^53 + 1, which a double cannot hold: a detour through floating point would turn it
  // into 9007199254740992.
  PluginMetadata metadata{
      .Name = "demo",
      .Version = {.Major = 1, .Minor = -2, .Build = 9007199254740993},
      .MinCliVersion = {},
      .Namespaces = {{.Name = "a b", .Description = "<x> & \"y\"\n\t\\ \x01 \u00e4 \u2028\u2029"}},
      .Commands = {{.Namespace = "a b",
                    .Name = "run",
                    .Alias = "",
                    .Description = "",
                    .Usage = "demo run",
                    .Flags = {{.Name = "o", .Description = "out", .HasValue = true},
                              {.Name = "q", .Description = "", .HasValue = false}}},
                   {.Namespace = "n", .Name = "x", .Alias = "", .Description = "", .Usage = "", .Flags = {}}},
  };
  EXPECT_EQ(EncodeMetadata(metadata),
            R"({"Name":"demo","Version":{"Major":1,"Minor":-2,"Build":9007199254740993},)"
            R"("MinCliVersion":{"Major":0,"Minor":0,"Build":0},)"
            R"("Namespaces":[{"Name":"a b","Description":"\u003cx\u003e \u0026 \"y\"\n\t\\ \u0001 )"
            "\u00e4"
            R"( \u2028\u2029"}],)"
            R"("Commands":[{"Namespace":"a b","Name":"run","Alias":"","Description":"","Usage":"demo run",)"
            R"("Flags":[{"Name":"o","Description":"out","HasValue":true},)"
            R"({"Name":"q","Description":"","HasValue":false}]},)"
            R"({"Namespace":"n","Name":"x","Alias":"","Description":"","Usage":"","Flags":[]}]})");
}

TEST(PluginMetadata, EmptyListsAreWrittenAsEmptyArrays) {
  EXPECT_EQ(EncodeMetadata({}),
            R"({"Name":"","Version":{"Major":0,"Minor":0,"Build":0},"MinCliVersion":{"Major":0,"Minor":0,"Build":0},)"
            R"("Namespaces":[],"Commands":[]})");
}

TEST(PluginMetadata, VersionTextForm) {
  EXPECT_EQ((VersionType{.Major = 0, .Minor = 1, .Build = 12}).String(), "0.1.12");
  EXPECT_EQ((VersionType{.Major = 10, .Minor = 0, .Build = -1}).String(), "10.0.-1");
}

TEST(PluginMetadata, NamespaceParentName) {
  // The parent is what precedes the last space: "a b c" gives "a b". Without a space, or with
  // nothing before it as in " x", it is empty.
  const std::pair<std::string, std::string> cases[] = {
      {"sdk", ""}, {"cloud sdk", "cloud"}, {"a b c", "a b"}, {"", ""}, {" x", ""},
  };
  for (const auto& [name, parent] : cases) EXPECT_EQ((Namespace{.Name = name, .Description = ""}).ParentName(), parent) << name;
}

TEST(PluginMetadata, CommandFullNames) {
  Command command{.Namespace = "sdk", .Name = "generate", .Alias = "", .Description = "", .Usage = "", .Flags = {}};
  EXPECT_EQ(command.FullName(), "sdk generate");
  EXPECT_EQ(command.FullNames(), (std::vector<std::string>{"sdk generate"}));

  command.Alias = "gen";
  // The main name comes first, then the alias under the same namespace. An empty alias adds no
  // entry.
  EXPECT_EQ(command.FullNames(), (std::vector<std::string>{"sdk generate", "sdk gen"}));

  command.Namespace = "";  // no namespace: no stray space
  command.Name = " list\t";
  EXPECT_EQ(command.FullName(), "list");
  EXPECT_EQ(command.FullNames(), (std::vector<std::string>{"list", "gen"}));
}

}  // namespace
}  // namespace vantle::plugin
