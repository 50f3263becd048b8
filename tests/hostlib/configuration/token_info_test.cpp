/*
 * Checks how a stored token is turned into a user or account record. The stored form is a type
 * word, one space and a token of dot-separated segments, the second of which holds JSON in
 * base64url. The tests build such strings, decode them and compare the fields; malformed input
 * gives empty fields, not an error.
 */
#include "hostlib/configuration/token_info.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vantle::configuration {
namespace {

// The stored form of a token whose payload segment is `payload` (already encoded).
std::string Stored(const std::string& payload) { return "bearer eyJhbGciOiJIUzI1NiJ9." + payload + ".c2lnbmF0dXJl"; }

// {"user_name":"ann","email":"ann@example.com","user_id":"u-1"}, without padding.
const std::string kUAAPayload = "eyJ1c2VyX25hbWUiOiJhbm4iLCJlbWFpbCI6ImFubkBleGFtcGxlLmNvbSIsInVzZXJfaWQiOiJ1LTEifQ";

struct UAACase {
  const char* name;
  std::string stored;
  UAATokenInfo expected;
};

TEST(NewUAATokenInfo, DecodesThePayloadOrGivesAnEmptyRecord) {
  const UAATokenInfo ann{"ann", "ann@example.com", "u-1"};
  // Words after the token and segments after the third are ignored, but the type, the single space
  // and at least three segments are required. Missing padding is accepted, except for a length
  // like the five characters of "eyJ1c": the one left over carries 6 bits, less than a byte.
  const UAACase cases[] = {
      {"payload that lacks two padding characters", Stored(kUAAPayload), ann},
      {"payload with its padding", Stored("eyJVU0VSX05BTUUiOiJhbm4ifQ=="), {"ann", "", ""}},
      // {"user_name":"~~~","user_id":"???"}: base64url needs '-' and '_' here; one padding character lacks.
      {"url alphabet", Stored("eyJ1c2VyX25hbWUiOiJ-fn4iLCJ1c2VyX2lkIjoiPz8_In0"), {"~~~", "", "???"}},
      {"keys in another case", Stored("eyJVU0VSX05BTUUiOiJhbm4ifQ"), {"ann", "", ""}},  // {"USER_NAME":"ann"}
      {"more than three segments", "bearer a." + kUAAPayload + ".b.c", ann},
      {"extra words after the token", "bearer a." + kUAAPayload + ".b trailing", ann},
      {"no token type", "a." + kUAAPayload + ".b", {}},
      {"two spaces after the type", "bearer  a." + kUAAPayload + ".b", {}},
      {"two segments", "bearer a." + kUAAPayload, {}},
      {"token without dots", "bearer abcdef", {}},
      {"empty", "", {}},
      {"standard alphabet", Stored("eyJ1c2VyX25hbWUiOiJ+fn4ifQ"), {}},
      {"length one more than a multiple of four", Stored("eyJ1c"), {}},
      {"payload not JSON", Stored("bm90IGpzb24"), {}},                 // "not json"
      {"field of the wrong type", Stored("eyJ1c2VyX25hbWUiOjF9"), {}},  // {"user_name":1}
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed.
  for (const UAACase& c : cases) {
    const UAATokenInfo info = NewUAATokenInfo(c.stored);
    EXPECT_EQ(info.Username, c.expected.Username) << c.name;
    EXPECT_EQ(info.Email, c.expected.Email) << c.name;
    EXPECT_EQ(info.UserGUID, c.expected.UserGUID) << c.name;
  }
}

TEST(NewIAMTokenInfo, DecodesTheAccounts) {
  // {"account":{"bss":"b-1","ldx":"l-2"},"iam_id":"x"}
  const IAMTokenInfo info = NewIAMTokenInfo(Stored("eyJhY2NvdW50Ijp7ImJzcyI6ImItMSIsImxkeCI6ImwtMiJ9LCJpYW1faWQiOiJ4In0"));
  // Both values come from the nested account object: bss gives AccountID, ldx gives LDXAccountID.
  EXPECT_EQ(info.Accounts.AccountID, "b-1");
  EXPECT_EQ(info.Accounts.LDXAccountID, "l-2");

  // {"account":{"bss":"b-1","ldx":5}}: one bad field empties the whole record.
  const IAMTokenInfo bad = NewIAMTokenInfo(Stored("eyJhY2NvdW50Ijp7ImJzcyI6ImItMSIsImxkeCI6NX19"));
  // bss was valid here, so keeping fields as they decode would leave "b-1".
  EXPECT_EQ(bad.Accounts.AccountID, "");
  EXPECT_EQ(bad.Accounts.LDXAccountID, "");
}

}  // namespace
}  // namespace vantle::configuration
