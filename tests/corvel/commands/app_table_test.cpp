// The table of `sdk list` over a real Cloud Foundry client and a stub of the
// API: its bytes with and without colour, its concurrency, and which failure
// ends it.
#include "corvel/commands/app_table.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "corvel/api/cloud_foundry_records.hpp"
#include "corvel/api/stub_server.hpp"
#include "corvel/english_texts.hpp"
#include "hostlib/terminal/color.hpp"
#include "support/meeting.hpp"

namespace corvel::commands {
namespace {

using api::testing::Answer;
using api::testing::StubServer;
using nlohmann::json;
using api::testing::App;
using api::testing::Env;
using api::testing::Page;

// The usual good answer: status 200 with the word "PASS" and an empty second part. The fake
// validator gives it for documents it has no reason to refuse.
api::Verdict PassVerdict() { return api::Verdict{.status = 200, .answer = {"PASS", {}}}; }

// A validator that finds valid exactly the documents it was told about.
class FakeValidator final : public api::OpenAPIValidator {
 public:
  // Returns an empty text; no test here looks at the address.
  std::string GetAPIURL() override { return {}; }
  // Decides in a fixed order: a document that is not a URL passes and is not recorded, then
  // `answer` decides if it is set, then membership in `valid`, and whatever is left gets "FAIL".
  // That last verdict still has status 200, since it is a judgement and not a breakdown of the
  // service.
  api::Verdict Validate(api::Document document) override {
    const auto* url = std::get_if<api::DocumentURL>(&document);
    if (url == nullptr) return PassVerdict();
    std::lock_guard lock(mutex_);  // the table asks from several threads
    // Recorded before `answer` runs, so a URL whose answer throws is recorded too. The lock is
    // still held during that call, so answers run one at a time, and an answer that waited for
    // another validation to get through would wait forever.
    asked.insert(url->url);
    if (answer) return answer(url->url);
    if (valid.count(url->url)) return PassVerdict();
    return api::Verdict{.status = 200, .answer = {"FAIL", {}}};
  }

  // Full URLs as `Doc` builds them, not paths: the stub server's address is part of the match.
  std::set<std::string> valid;
  // A multiset, so that a document asked for twice shows up as two entries instead of vanishing in
  // a set.
  std::multiset<std::string> asked;
  // When set, decides every URL instead of the list of valid ones.
  std::function<api::Verdict(const std::string&)> answer;

 private:
  // Guards `asked` against the worker threads. `valid` and `answer` are filled in by the test
  // before it builds a table and are just read while the table runs.
  std::mutex mutex_;
};

// A cell as the table prints it: the text, fill up to `width` columns, three spaces.
std::string Cell(const std::string& text, std::size_t visible, std::size_t width) {
  // `visible` is passed separately because colour codes take bytes but no columns: a bold "Name"
  // with 4 visible columns in a width of 8 gets 4 spaces of fill and the 3 that follow. It must
  // not exceed `width`, as the unsigned difference would wrap round to a huge count.
  return text + std::string(width - visible, ' ') + "   ";
}
// For plain ASCII text, where bytes and columns are the same number. The check mark and coloured
// texts need the form with three arguments.
std::string Cell(const std::string& text, std::size_t width) { return Cell(text, text.size(), width); }
// The last column gets no fill.
std::string Last(const std::string& text) { return text + "   "; }

// The wording without colour; with colour on, the variable's name inside the backquotes is wrapped
// in escape codes.
const std::string kEnvNotSet = "No OpenAPI path set in environment variable `OPENAPI_SPEC`";

// Joins a real client and a real transport to a stub server, with only the validator faked. A test
// registers answers on the server, sets up the validator and then calls `Printed`, which folds the
// three possible outcomes into one string that can be compared.
class AppTableTest : public ::testing::Test {
 protected:
  // The server already has its address when this runs, so the client's settings can point at it.
  void SetUp() override {
    corvel::testing::UseEnglishTexts();
    vantle::terminal::SetColorsForTesting(false);
    // The refresh callback captures the fixture and reads `refreshResult` when it is called, so a
    // test can still change the result after this point.
    client = api::NewCloudFoundryAPI(*transport, api::testing::kAPIEndpoint, "bearer xyz", [this] {
      ++refreshCalls;
      return refreshResult;
    }, api::testing::SettingsAimedAt(server.URL()));
    // These two documents answer. Any other document path, such as "/missing.json", has no answer
    // registered and counts as not reachable.
    server.On("GET", "/swagger.json", Answer{200, "{}"});
    // The name has no slash after "v1" because the route "host/v1" and the variable's value
    // "swagger.json" are expected to be joined as they stand.
    server.On("GET", "/v1swagger.json", Answer{200, "{}"});
  }
  // The colour setting outlives the fixture, so a test that turned it on must not pass it to the
  // next one.
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  // Serves the whole space as a single page; the test with two pages registers its own answers.
  void ServeApps(const std::vector<json>& apps) { server.On("GET", "/v2/spaces/space-1/apps", Answer{200, Page(apps).dump()}); }
  // With another status, `env` stands for the error body, as in the 403 case below. Tests may
  // register a path a second time and count on the later answer.
  void ServeEnv(const std::string& guid, const json& env, int status = 200) {
    server.On("GET", "/v2/apps/" + guid + "/env", Answer{status, env.dump()});
  }
  std::string Doc(const std::string& path) { return server.URL(path); }

  // The table keeps writing to `out` when it is printed later, so the stream has to outlive the
  // returned table.
  vantle::Result<TablePtr> Table(const std::string& space, bool withURLs, std::ostream& out) {
    return ValidatedAppsTable({*client, validator, *transport}, space, withURLs, out);
  }
  // The printed table, or the failure's message.
  std::string Printed(const std::string& space, bool withURLs) {
    // Declared before the table and therefore destroyed after it.
    std::ostringstream out;
    auto table = Table(space, withURLs, out);
    if (!table) return "failed: " + table.error().message;
    // A null table is a success, not a failure: the space has no applications. It has to be told
    // apart before the pointer is used.
    if (*table == nullptr) return "no apps";
    (*table)->Print();
    return out.str();
  }

  // Members are destroyed in reverse order, so the client goes first, while the server, the
  // transport and the refresh result its callback reads still exist. Keep the client last when
  // adding members.
  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  FakeValidator validator;
  vantle::Result<std::string> refreshResult = std::string("bearer fresh");
  int refreshCalls = 0;
  std::unique_ptr<api::CloudFoundryAPI> client;
};

// Five applications cover the combinations of state, runtime and document. The same space is
// printed twice, because the URL column changes not just the end of each row but also the fill of
// the column before it.
TEST_F(AppTableTest, TableOfTheSpaceWithAndWithoutURLs) {
  const std::string host = server.HostPort();
  // The two names sit on both sides of the limit: 30 bytes are cut to 26 plus "...", which makes
  // 29, while 29 bytes stay whole. Either way the Name column becomes 29 wide.
  const std::string longName = "abcdefghijklmnopqrstuvwxyz0123";  // 30 bytes
  const std::string name29 = "abcdefghijklmnopqrstuvwxyz012";    // 29 bytes
  // The fourth argument is the buildpack and the fifth the detected one. For "inventory-service"
  // the buildpack gives "Unknown" even though "java" was detected.
  ServeApps({App("a-1", "petstore", "STARTED", "", "liberty-for-java"),
             App("a-2", "inventory-service", "STOPPED", "staticfile_buildpack", "java"),
             App("a-3", longName, "STARTED", "python-django", ""), App("a-4", name29, "CRASHED", "", ""),
             App("a-5", "no-spec", "STARTED", "", "")});
  ServeEnv("a-1", Env({host}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ServeEnv("a-2", Env({host}, {}));
  // The route carries a path here, so the document is looked for at "/v1swagger.json".
  ServeEnv("a-3", Env({host + "/v1"}, {{"OPENAPI_SPEC", "swagger.json"}}));
  // This document does not answer, and the state "CRASHED" is shown as "UNKNOWN". The application
  // is not started, so its URL does not reach the validator, yet it is still listed in the URL
  // column.
  ServeEnv("a-4", Env({host}, {{"OPENAPI_SPEC", "/missing.json"}}));
  ServeEnv("a-5", Env({host}, {}));
  // "/v1swagger.json" is left out, so that application is asked about and gets its "X" from a
  // verdict, while the other three get theirs without one.
  validator.valid = {Doc("/swagger.json")};

  const std::string check = "✓";
  // Valid is the last column here and gets no fill: the mark is followed by three spaces only. The
  // check mark counts as 2 columns, which matters once the column is filled.
  EXPECT_EQ(Printed("space-1", false),
            Cell("Name", 29) + Cell("State", 7) + Cell("Runtime Type", 12) + Cell("Valid", 5) + "\n" +
                Cell("petstore", 29) + Cell("STARTED", 7) + Cell("Java", 12) + Cell(check, 2, 2) + "\n" +
                Cell("inventory-service", 29) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n" +
                Cell("abcdefghijklmnopqrstuvwxyz...", 29) + Cell("STARTED", 7) + Cell("GO", 12) + Cell("X", 1) +
                "\n" + Cell(name29, 29) + Cell("UNKNOWN", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n" +
                Cell("no-spec", 29) + Cell("STARTED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n");
  // Only started applications with a document URL are judged: the words that
  // stand for a missing one are never sent as a URL.
  EXPECT_EQ(validator.asked, (std::multiset<std::string>{Doc("/swagger.json"), Doc("/v1swagger.json")}));

  // Now Valid is followed by another column and is filled to the 5 columns of its heading: the
  // check mark gets 3 spaces of fill and "X" gets 4, before the usual three.
  EXPECT_EQ(Printed("space-1", true),
            Cell("Name", 29) + Cell("State", 7) + Cell("Runtime Type", 12) + Cell("Valid", 5) + Last("Open API URL") +
                "\n" + Cell("petstore", 29) + Cell("STARTED", 7) + Cell("Java", 12) + Cell(check, 2, 5) +
                Last(Doc("/swagger.json")) + "\n" + Cell("inventory-service", 29) + Cell("STOPPED", 7) +
                Cell("Unknown", 12) + Cell("X", 5) + Last(kEnvNotSet) + "\n" +
                Cell("abcdefghijklmnopqrstuvwxyz...", 29) + Cell("STARTED", 7) + Cell("GO", 12) + Cell("X", 5) +
                Last(Doc("/v1swagger.json")) + "\n" + Cell(name29, 29) + Cell("UNKNOWN", 7) + Cell("Unknown", 12) +
                Cell("X", 5) + Last(Doc("/missing.json")) + "\n" + Cell("no-spec", 29) + Cell("STARTED", 7) +
                Cell("Unknown", 12) + Cell("X", 5) + Last(kEnvNotSet) + "\n");
}

// Fill must be computed from visible columns, not from bytes, or the coloured rows would not line
// up with each other.
TEST_F(AppTableTest, TableBytesWithColour) {
  vantle::terminal::SetColorsForTesting(true);
  const std::string host = server.HostPort();
  ServeApps({App("a-1", "petstore", "STARTED", "", "liberty-for-java"),
             App("a-2", "old", "STOPPED", "staticfile_buildpack", "")});
  ServeEnv("a-1", Env({host}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  // Stopped, so not validated. The red URL therefore comes from the request for the document
  // itself and not from a verdict.
  ServeEnv("a-2", Env({host}, {{"OPENAPI_SPEC", "/gone.json"}}));
  validator.valid = {Doc("/swagger.json")};

  const auto bold = [](const std::string& text, int color) {
    return "\x1b[1;" + std::to_string(color) + "m" + text + "\x1b[0m";
  };
  // A document that does not answer is shown in red.
  const std::string redURL = "\x1b[0;31m" + Doc("/gone.json") + "\x1b[0m";
  // The Name column is 8 wide because of "petstore", so the bold "old" with 3 visible columns gets
  // 5 spaces of fill, although its escape codes make it longer than 8 bytes.
  EXPECT_EQ(Printed("space-1", true),
            Cell(bold("Name", 38), 4, 8) + Cell(bold("State", 38), 5, 7) + Cell(bold("Runtime Type", 38), 12, 12) +
                Cell(bold("Valid", 38), 5, 5) + Last(bold("Open API URL", 38)) + "\n" +
                Cell(bold("petstore", 36), 8, 8) + Cell(bold("STARTED", 32), 7, 7) + Cell("Java", 12) +
                Cell(bold("✓", 32), 2, 5) + Last(Doc("/swagger.json")) + "\n" + Cell(bold("old", 36), 3, 8) +
                Cell(bold("STOPPED", 35), 7, 7) + Cell(bold("Unknown", 31), 7, 12) + Cell(bold("X", 35), 1, 5) +
                Last(redURL) + "\n");
}

// A URL stands for itself and turns red when it does not answer. A missing route and a missing
// variable share one text. For an unreadable environment the description is used alone if there is
// one; otherwise the details are put into a sentence with the application's name.
TEST_F(AppTableTest, TheWordsForAnApplicationsDocument) {
  using Kind = api::AppDocument::Kind;
  struct Case {
    api::AppDocument document;
    bool answers;
    std::string plain;
    std::string coloured;
  };
  // `answers` is varied for the URL kind alone; the other kinds have no document that could
  // answer, and their cases pass true.
  for (const Case& c : {
           Case{{.kind = Kind::URL, .url = "http://h/s.json"}, true, "http://h/s.json", "http://h/s.json"},
           Case{{.kind = Kind::URL, .url = "http://h/s.json"}, false, "http://h/s.json",
                "\x1b[0;31mhttp://h/s.json\x1b[0m"},
           Case{{.kind = Kind::NoRoute}, true, kEnvNotSet,
                "No OpenAPI path set in environment variable `\x1b[1;34mOPENAPI_SPEC\x1b[0m`"},
           Case{{.kind = Kind::NoSpecVariable}, true, kEnvNotSet,
                "No OpenAPI path set in environment variable `\x1b[1;34mOPENAPI_SPEC\x1b[0m`"},
           Case{{.kind = Kind::Unreadable, .errorDescription = "The app could not be found"}, true,
                "The app could not be found", "\x1b[1;31mThe app could not be found\x1b[0m"},
           Case{{.kind = Kind::Unreadable, .errorDetails = "Bad Gateway"}, true,
                "There was an error getting 'pets's' URI and OpenAPI URL. \nBad Gateway",
                "There was an error getting '\x1b[0;34mpets\x1b[0m's' URI and OpenAPI URL. \n"
                "\x1b[1;31mBad Gateway\x1b[0m"},
       }) {
    // The colour is switched between two calls on the same document, which works because the text
    // is built anew with the setting in force at that moment.
    vantle::terminal::SetColorsForTesting(false);
    EXPECT_EQ(AppDocumentText(c.document, "pets", c.answers), c.plain);
    vantle::terminal::SetColorsForTesting(true);
    EXPECT_EQ(AppDocumentText(c.document, "pets", c.answers), c.coloured);
  }
}

// An empty space, an unreadable page and one refused environment are three different ends: a null
// table, a decoding failure and the API's own description. For "space-1" the first application is
// fine, and the second still fails the whole table.
TEST_F(AppTableTest, TheTableFailsWithTheSpaceOrOneEnvironment) {
  server.On("GET", "/v2/spaces/empty/apps", Answer{200, Page({}).dump()});
  server.On("GET", "/v2/spaces/broken/apps", Answer{500, "<html>oops</html>"});
  ServeApps({App("a-1", "one", "STARTED", "", ""), App("a-2", "two", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  ServeEnv("a-2", json{{"description", "Not authorized"}, {"error_code", "CF-NotAuthorized"}}, 403);

  // The expected text is taken from the same decoder, so the test does not depend on the JSON
  // library's wording. The table adds the square brackets.
  models::CloudFoundryAppsAPIResponse page;
  const std::string pageError = models::Decode("<html>oops</html>", page).error().message;
  for (const bool withURLs : {false, true}) {
    EXPECT_EQ(Printed("empty", withURLs), "no apps");
    EXPECT_EQ(Printed("broken", withURLs), "failed: [" + pageError + "]");
    EXPECT_EQ(Printed("space-1", withURLs), "failed: Not authorized");
  }
}

using corvel::testing::Meeting;

TEST_F(AppTableTest, TheFirstFailingApplicationInPageOrderDecidesEvenWhenALaterOneFailsFirst) {
  ServeApps({App("a-1", "one", "STARTED", "", ""), App("a-2", "two", "STARTED", "", ""),
             App("a-3", "three", "STARTED", "", "")});
  // The first check waits until the third has been answered, which only a
  // concurrent walk does; a sequential one would end the wait empty-handed.
  Meeting thirdAnswered;
  // Set in the server's handler and read after the table has finished.
  bool thirdAnsweredFirst = false;
  server.On("GET", "/v2/apps/a-1/env", [&](const httplib::Request&) {
    // While this handler waits, the stub has to answer the third application's request, so it must
    // serve requests in parallel.
    thirdAnsweredFirst = thirdAnswered.AwaitArrival();
    return Answer{404, R"({"description": "first gone", "error_code": "CF-AppNotFound"})"};
  });
  // The second application is no failure: its document is not in `valid`, so it gets a "FAIL"
  // verdict, which is just a mark in its row.
  ServeEnv("a-2", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  server.On("GET", "/v2/apps/a-3/env", [&](const httplib::Request&) {
    thirdAnswered.Arrive();
    return Answer{404, R"({"description": "third gone", "error_code": "CF-AppNotFound"})"};
  });
  EXPECT_EQ(Printed("space-1", false), "failed: first gone");
  // Needed besides the message: a walk in turn would also report "first gone", and this check
  // alone tells the two apart.
  EXPECT_TRUE(thirdAnsweredFirst);
}

// The second page is held back until the first application's environment has been asked for. A
// table that loaded all pages before checking would let the wait run out.
TEST_F(AppTableTest, ApplicationsAreCheckedWhileTheNextPageIsFetchedAndListedInPageOrder) {
  json first = Page({App("guid-a", "first", "STOPPED", "", ""), App("guid-b", "second", "STARTED", "", "")});
  // The count covers both pages, two applications here and one on the next.
  first["total_results"] = 3;
  first["next_url"] = "/v2/spaces/space-1/apps-page-2";
  Meeting firstChecked;
  server.On("GET", "/v2/spaces/space-1/apps", Answer{200, first.dump()});
  bool checkedBeforeTheNextPage = false;
  server.On("GET", "/v2/spaces/space-1/apps-page-2", [&](const httplib::Request&) {
    checkedBeforeTheNextPage = firstChecked.AwaitArrival();
    return Answer{200, Page({App("guid-c", "third", "STOPPED", "", "")}).dump()};
  });
  server.On("GET", "/v2/apps/guid-a/env", [&](const httplib::Request&) {
    firstChecked.Arrive();
    // With no route and no variable there is no document to judge, so "second" gets an "X"
    // although it is started.
    return Answer{200, Env({}, json::object()).dump()};
  });
  ServeEnv("guid-b", Env({}, json::object()));
  ServeEnv("guid-c", Env({}, json::object()));

  // The Name column is 6 wide because of "second". The third row comes from the other page and
  // still follows the first two.
  EXPECT_EQ(Printed("space-1", false),
            Cell("Name", 6) + Cell("State", 7) + Cell("Runtime Type", 12) + Cell("Valid", 5) + "\n" +
                Cell("first", 6) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n" +
                Cell("second", 6) + Cell("STARTED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n" +
                Cell("third", 6) + Cell("STOPPED", 7) + Cell("Unknown", 12) + Cell("X", 1) + "\n");
  EXPECT_TRUE(checkedBeforeTheNextPage);
}

// A check that throws on a worker thread (a refresh whose save fails, memory
// running out) fails the table as it would when the rows are decided in turn:
// the first application in page order that failed or threw decides, and an
// exception comes out on the caller's thread.
TEST_F(AppTableTest, ACheckThatThrowsIsThrownOnTheCallersThreadInPageOrder) {
  // A type of its own, so the expectation below can be met only by the very exception the
  // validator threw, not by some other error.
  struct CheckBroke {};
  ServeApps({App("a-1", "one", "STOPPED", "", ""), App("a-2", "two", "STARTED", "", ""),
             App("a-3", "three", "STARTED", "", "")});
  ServeEnv("a-2", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  // Only the second application gets this far: the first is stopped and the third fails at its
  // environment.
  validator.answer = [](const std::string&) -> api::Verdict { throw CheckBroke{}; };
  std::ostringstream out;

  // One is fine (stopped: not validated), two throws, three fails: the exception.
  ServeEnv("a-1", Env({}, json::object()));
  server.On("GET", "/v2/apps/a-3/env", Answer{404, R"({"description": "third gone", "error_code": "CF-AppNotFound"})"});
  EXPECT_THROW(Table("space-1", false, out), CheckBroke);

  // One fails before two throws: the failure, returned.
  server.On("GET", "/v2/apps/a-1/env", Answer{404, R"({"description": "first gone", "error_code": "CF-AppNotFound"})"});
  // The second application still throws in this run, and that exception must give way to the
  // earlier failure.
  EXPECT_EQ(Printed("space-1", false), "failed: first gone");
}

// A validation given up on a limit judged nothing: the listing stops with why,
// where a document the service finds invalid only gets its mark.
TEST_F(AppTableTest, AValidationEndedByALimitFailsTheTable) {
  ServeApps({App("a-1", "one", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  // This verdict has neither status nor answer, just the reason and the limit flag. The table has
  // to look at the flag, or the application would be listed with an "X".
  validator.answer = [](const std::string&) {
    return api::Verdict{.errors = {"no answer from devservice.localhost for 1 second"}, .limitReached = true};
  };
  EXPECT_EQ(Printed("space-1", false),
            "failed: An unexpected error occurred.\nError: [no answer from devservice.localhost for 1 second]");
}

// A failed token refresh ends the listing with the refresh's own text, as on
// the first page, whichever request met it: which application's request meets
// it first differs from run to run.
TEST_F(AppTableTest, AFailedRefreshEndsTheTableWithItsOwnText) {
  ServeApps({App("a-1", "one", "STARTED", "", ""), App("a-2", "two", "STARTED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  // A 401 makes the client try a refresh, which fails through `refreshResult`. The expected text
  // is the fixed "Token failed to refresh"; the message given to `Fail` does not appear in it.
  server.On("GET", "/v2/apps/a-2/env", Answer{401, R"({"description": "expired"})"});
  refreshResult = vantle::Fail("refresh token expired");
  EXPECT_EQ(Printed("space-1", false), "failed: [Token failed to refresh]");

  // A validation that a failed refresh ended judged nothing: no mark, the same end.
  ServeEnv("a-2", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  // Both environments can be read now, so the flag in the verdict is the only thing left that can
  // end the table.
  validator.answer = [](const std::string&) {
    return api::Verdict{.errors = {"Token failed to refresh"}, .refreshFailed = true};
  };
  EXPECT_EQ(Printed("space-1", false), "failed: [Token failed to refresh]");
}

// The document of each application is asked for without the user's token.
TEST_F(AppTableTest, TheDocumentCheckGoesWithoutTheToken) {
  // Stopped, so the validator is not involved and the request found below comes from the document
  // check.
  ServeApps({App("a-1", "one", "STOPPED", "", "")});
  ServeEnv("a-1", Env({server.HostPort()}, {{"OPENAPI_SPEC", "/swagger.json"}}));
  // `rfind` from position 0 matches at the very start only: a table was printed and not a failure
  // text.
  ASSERT_NE(Printed("space-1", true).rfind("Name", 0), std::string::npos);
  // Without this flag the loop would pass even if the document had not been requested at all.
  bool checked = false;
  for (const auto& request : server.Requests()) {
    if (request.path != "/swagger.json") continue;
    checked = true;
    EXPECT_FALSE(request.has_header("Authorization"));
  }
  EXPECT_TRUE(checked);
}

// A buildpack that is set decides alone, even when it leads to "Unknown"; the detected one counts
// when the buildpack is empty. Capitals matter: "JAVA" is not recognised. "python-django" is
// expected as "GO", and its name contains "go".
TEST(RuntimeName, TheBuildpackDecidesBeforeTheDetectedOne) {
  corvel::testing::UseEnglishTexts();
  vantle::terminal::SetColorsForTesting(false);
  struct Case {
    const char* detected;
    const char* buildpack;
    const char* runtime;
  };
  for (const Case& c : {
           Case{"liberty-for-java", "", "Java"},
           Case{"", "staticfile_buildpack", "Unknown"},
           Case{"java", "staticfile_buildpack", "Unknown"},
           Case{"", "python-django", "GO"},
           Case{"", "swift_buildpack", "Swift"},
           Case{"", "Swift", "Swift"},
           Case{"sdk-for-nodejs", "", "Node"},
           Case{"", "dotnet-core (.NET)", "ASP.NET"},
           Case{"", "aspnet.net", "ASP.NET"},
           Case{"Go", "", "GO"},
           Case{"", "php_buildpack", "PHP"},
           Case{"", "Python", "Python"},
           Case{"", "ruby_buildpack", "Ruby"},
           Case{"", "Tomcat", "Tomcat"},
           Case{"", "JAVA", "Unknown"},
           Case{"", "", "Unknown"},
       }) {
    EXPECT_EQ(RuntimeName(c.detected, c.buildpack), c.runtime) << c.detected << " / " << c.buildpack;
  }
  vantle::terminal::SetColorsForTesting(true);
  // Only the unknown runtime is coloured; a recognised name stays plain with colour on.
  EXPECT_EQ(RuntimeName("", ""), "\x1b[1;31mUnknown\x1b[0m");
  EXPECT_EQ(RuntimeName("", "go"), "GO");
  // There is no fixture here whose TearDown would turn colour off again.
  vantle::terminal::SetColorsForTesting(false);
}

// The limit counts bytes. A cut name is 26 bytes plus three dots, so 30 and 80 bytes both come out
// as 29, the longest length that is left whole.
TEST(ShortAppName, NamesFromThirtyBytesOnAreCut) {
  EXPECT_EQ(ShortAppName(""), "");
  EXPECT_EQ(ShortAppName("petstore"), "petstore");
  EXPECT_EQ(ShortAppName(std::string(29, 'a')), std::string(29, 'a'));
  EXPECT_EQ(ShortAppName(std::string(30, 'a')), std::string(26, 'a') + "...");
  EXPECT_EQ(ShortAppName(std::string(80, 'b')), std::string(26, 'b') + "...");
}

}  // namespace
}  // namespace corvel::commands
