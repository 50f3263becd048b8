#include <gtest/gtest.h>

#include <string>

#include "hostlib/i18n/translate.hpp"

namespace vantle::i18n {
namespace {

struct ExpandCase {
  const char* text;
  Values values;
  const char* expected;
};

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, GivesTheExpectedText) {
  const ExpandCase& c = GetParam();
  EXPECT_EQ(Expand(c.text, c.values), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ExpandTest,
    ::testing::Values(
        ExpandCase{"no placeholder }} here", {{"A", "x"}}, "no placeholder }} here"},
        ExpandCase{"There are no apps in {{.SPACE}}", {{"SPACE", "dev"}}, "There are no apps in dev"},
        ExpandCase{"{{.A}}-{{.B}}-{{.A}}", {{"A", "1"}, {"B", "2"}}, "1-2-1"},
        ExpandCase{"[{{.MISSING}}]", {{"A", "1"}}, "[<no value>]"},
        ExpandCase{"{{.Name}}/{{.NAME}}", {{"Name", "mixed"}}, "mixed/<no value>"},
        ExpandCase{"{{ .A }}", {{"A", "spaced"}}, "spaced"},
        ExpandCase{"{{.A}}", {{"A", "{{.B}}"}, {"B", "no"}}, "{{.B}}"},
        ExpandCase{"{{.A}}", {{"A", ""}}, ""},
        ExpandCase{"tab\t{{.A}}\n", {{"A", "v"}}, "tab\tv\n"}));

INSTANTIATE_TEST_SUITE_P(
    TrimMarkersAndComments, ExpandTest,
    ::testing::Values(ExpandCase{"a \n {{- .A -}} \t b", {{"A", "V"}}, "aVb"},
                      ExpandCase{"a {{- .A }} b", {{"A", "V"}}, "aV b"},
                      ExpandCase{"a{{/* note */}}b", {}, "ab"},
                      ExpandCase{"a {{- /* note */ -}} b", {}, "ab"},
                      ExpandCase{"{{.}}", {{"B", "2"}, {"A", "1"}}, "map[A:1 B:2]"}));

INSTANTIATE_TEST_SUITE_P(
    MalformedTemplatesShowTheError, ExpandTest,
    ::testing::Values(ExpandCase{"Hello {{.NAME", {{"NAME", "x"}}, "template: :1: unclosed action"},
                      ExpandCase{"one\ntwo {{}}", {}, "template: :2: missing value for command"},
                      ExpandCase{"{{NAME}}", {}, "template: :1: function \"NAME\" not defined"},
                      ExpandCase{"{{.A | printf}}", {}, "template: :1: unexpected \".A | printf\" in command"},
                      ExpandCase{"{{/* open", {}, "template: :1: unclosed comment"},
                      ExpandCase{"{{/* c */ x}}", {}, "template: :1: comment ends before closing delimiter"}));

}  // namespace
}  // namespace vantle::i18n
