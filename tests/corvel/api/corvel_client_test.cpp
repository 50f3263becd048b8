/*
 * Tests the generator client through a whole job: submitting a document, waiting for the job and
 * downloading the archive. The fixture aims a client at a local stub server with very short pauses
 * and a scripted refresh callback. Most tests run a table of answers and compare the failure text
 * that the generate command would print, so they pin down both the client's classification and its
 * wording. The download tests also look at the directory afterwards, since a failed download must
 * leave an earlier archive untouched. Two small tests at the end cover the file name and the token
 * clean-up.
 */
#include "corvel/api/corvel_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "corvel/api/bearer_token.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/english_texts.hpp"
#include "hostlib/terminal/color.hpp"
#include "stub_server.hpp"
#include "support/temp_dir.hpp"

namespace corvel::api {
namespace {

using testing::Answer;
using testing::QuotedInForm;
using corvel::testing::SystemPath;
using testing::StubServer;

constexpr const char* kStatusPath = "/corvel/api/generator/job-1/status";

// The smallest complete zip archive: an end of central directory record, no entries.
const std::string kArchive = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// A failed step in the words `generate` prints for it.
template <class T>
std::string Shown(const Generation<T>& result) {
  // Empty on success, so it can also be streamed into an assertion message whatever the outcome
  // was.
  return result ? std::string() : commands::GenerationFailureText(result.error());
}

// The names in `dir`, to show that no temporary file stayed.
std::vector<std::string> Names(const corvel::testing::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted to make the comparison
  // stable.
  std::sort(names.begin(), names.end());
  return names;
}

class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvel::testing::UseEnglishTexts();
    // The colour setting lives outside the fixture. It is put back here and in TearDown, so a test
    // that turns colours on cannot change the texts the next one expects.
    vantle::terminal::SetColorsForTesting(false);
    generator = GeneratorAimedAt(server.URL());
  }

  // A generator whose polls pause a millisecond.
  std::unique_ptr<Generator> GeneratorAimedAt(const std::string& url) {
    // The callback captures the fixture and reads refreshResult at the time of the call. The half
    // millisecond handed to the settings keeps even a wait of twenty polls short.
    return NewGenerator(*transport, testing::kAPIEndpoint, "acme", "bearer abc", [this] {
      ++refreshCalls;
      return refreshResult;
    }, testing::SettingsAimedAt(url, std::chrono::microseconds(500)));
  }
  void TearDown() override { vantle::terminal::SetColorsForTesting(false); }

  // Stands for what a submit would have returned, so that download tests need no submit first. The
  // URL points at the stub, which makes it the service's own origin.
  models::CorvelResponse SubmittedJob(const std::string& downloadPath = "/sdk/job-1.zip") {
    models::CorvelResponse response;
    response.Job.ID = "job-1";
    response.Job.URL = server.URL(downloadPath);
    return response;
  }

  // The server and the transport are declared before the generator that uses them, so they are
  // destroyed after it.
  StubServer server;
  std::unique_ptr<vantle::http::Transport> transport = vantle::http::NewCurlTransport();
  vantle::Result<std::string> refreshResult = std::string("bearer fresh");
  int refreshCalls = 0;
  std::unique_ptr<Generator> generator;
};

TEST_F(GeneratorTest, SubmitAnswersAndTheirOutcomes) {
  struct Case {
    int status;
    std::string body;
    std::string error;  // empty: accepted
    std::string jobID;
  };
  // Statuses 200, 201 and 202 are accepted even if the body cannot be decoded; the job ID is then
  // empty. A 400 is reported as a document problem with the service's list, each entry shown as
  // code, field, message and resource, hence {c f m r}. The statuses 401, 403, 500, 502 and 503
  // show the service's message. If the body of one of these errors is not JSON, an internal error
  // is reported. Statuses outside these groups, such as 404 and 409, are unexpected whatever the
  // body says.
  const std::vector<Case> cases{
      {200, R"({"job": {"id": "7", "url": "https://svc.example/7.zip"}})", "", "7"},
      {201, R"({"message": "created", "job": {"id": "8"}})", "", "8"},
      {202, "", "", ""},
      {202, "<html>accepted</html>", "", ""},
      {400, "<html>bad</html>", "An internal error has occurred, try again", ""},
      {400, R"({"message": "Spec is not valid", "errors": [{"code": "c", "field": "f", "message": "m", "resource": "r"}]})",
       "There was an error parsing the OpenAPI:\nSpec is not valid\nList of errors returned:\n[{c f m r}]", ""},
      {401, R"({"message": "no access"})", "Unable to generate the SDK\nError: no access", ""},
      {403, R"({"message": "forbidden"})", "Unable to generate the SDK\nError: forbidden", ""},
      {500, R"({"message": "generator crashed"})", "Unable to generate the SDK\nError: generator crashed", ""},
      {502, R"({"message": "bad gateway"})", "Unable to generate the SDK\nError: bad gateway", ""},
      {503, R"({"message": "maintenance"})", "Unable to generate the SDK\nError: maintenance", ""},
      {503, "Service Unavailable", "An internal error has occurred, try again", ""},
      {404, R"({"message": "unknown platform"})", "An unexpected error occurred", ""},
      {409, "", "An unexpected error occurred", ""},
  };
  for (const auto& c : cases) {
    server.On("POST", "/corvel/api/generator/go", Answer{c.status, c.body});
    const auto submitted = generator->Submit("MyApi", DocumentURL{"https://docs.example/s.json"}, "go");
    // Several cases share a status, so the label adds the body to tell them apart.
    const std::string label = std::to_string(c.status) + " " + c.body;
    if (c.error.empty()) {
      ASSERT_TRUE(submitted) << label;
      EXPECT_EQ(submitted->Job.ID, c.jobID) << label;
    } else {
      ASSERT_FALSE(submitted) << label;
      EXPECT_EQ(Shown(submitted), c.error) << label;
    }
  }
}

TEST_F(GeneratorTest, ErrorDetailsAreColouredWhenColourIsOn) {
  vantle::terminal::SetColorsForTesting(true);
  // Successive requests take successive answers: the first submit gets the 400 and the second the
  // 500.
  server.OnSequence("POST", "/corvel/api/generator/js",
                    {Answer{400, R"({"message": "bad", "errors": []})"}, Answer{500, R"({"message": "down"})"}});
  const auto parse = generator->Submit("n", DocumentURL{"u"}, "js");
  const auto server500 = generator->Submit("n", DocumentURL{"u"}, "js");
  ASSERT_FALSE(parse);
  ASSERT_FALSE(server500);
  // Only the service's message is wrapped in the escape codes; the fixed text and the list of
  // errors stay plain.
  EXPECT_EQ(Shown(parse),
            "There was an error parsing the OpenAPI:\n\x1b[1;31mbad\x1b[0m\nList of errors returned:\n[]");
  EXPECT_EQ(Shown(server500), "Unable to generate the SDK\nError: \x1b[1;31mdown\x1b[0m");
}

TEST_F(GeneratorTest, EachSubmitSendsItsRequest) {
  const std::string accepted = R"({"job": {"id": "1"}})";
  server.On("POST", "/corvel/api/generator/android", Answer{202, accepted});
  server.On("POST", "/corvel/api/generator/upload/ios_swift", Answer{202, accepted});
  server.On("POST", "/corvel/api/generator/MyApi/server_swift", Answer{202, accepted});
  // The double slash is deliberate: the path must reach the form as it was typed, not cleaned.
  const std::string typedPath = "specs//spec.yaml";

  // The kind of document selects the route: a URL goes to the platform's route in a JSON body, a
  // file goes as a form to the upload route, and a served document is posted to a route that
  // carries the API's name.
  ASSERT_TRUE(generator->Submit("MyApi", DocumentURL{"https://docs.example/s.json?a=1&b=<2>"}, "android"));
  ASSERT_TRUE(generator->Submit("My Api&co", RequestFile{"openapi: 3.0.0\n", typedPath}, "ios_swift"));
  ASSERT_TRUE(generator->Submit("MyApi", ServedDocument{"{\"openapi\": \"3.0.0\"}", "application/json"}, "server_swift"));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& req : requests) {
    EXPECT_EQ(req.get_header_value("x-codegen-origin"), "cli") << req.path;
    // The client was given "bearer abc" and sends it with a capital B.
    EXPECT_EQ(req.get_header_value("Authorization"), "Bearer abc") << req.path;
  }
  EXPECT_EQ(requests[0].get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body,
            R"({"name":"MyApi","options":{},"swaggerUrl":"https://docs.example/s.json?a=1\u0026b=\u003c2\u003e"})");

  // In the form the name is a field of its own, so the space and the & need no care in the path.
  EXPECT_EQ(requests[1].get_param_value("name"), "My Api&co");
  ASSERT_TRUE(requests[1].has_file("file"));
  EXPECT_EQ(requests[1].get_file_value("file").filename, QuotedInForm(typedPath));
  EXPECT_EQ(requests[1].get_file_value("file").content, "openapi: 3.0.0\n");

  EXPECT_EQ(requests[2].get_header_value("Content-Type"), "application/json");
  // A served document is passed on byte for byte with the content type it came with, not wrapped
  // in another object.
  EXPECT_EQ(requests[2].body, "{\"openapi\": \"3.0.0\"}");
}

TEST_F(GeneratorTest, ValuesInPathsStayOneSegment) {
  // The stub is scripted with decoded paths; the checks on target look at the form sent over the
  // wire. With the slash escaped, "../x" stays one segment and cannot climb out of the generator
  // path.
  server.On("POST", "/corvel/api/generator/a/b c?#/js", Answer{202, "{}"});
  server.On("POST", "/corvel/api/generator/../x", Answer{202, "{}"});
  server.On("GET", "/corvel/api/generator/job/../1/status", Answer{200, R"({"status": "FINISHED"})"});

  ASSERT_TRUE(generator->Submit("a/b c?#", ServedDocument{"{}", "application/json"}, "js"));
  ASSERT_TRUE(generator->Submit("n", DocumentURL{"u"}, "../x"));
  ASSERT_TRUE(generator->WaitForSDKJobToFinish("job/../1"));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/corvel/api/generator/a%2Fb%20c%3F%23/js");
  EXPECT_EQ(requests[1].target, "/corvel/api/generator/..%2Fx");
  EXPECT_EQ(requests[2].target, "/corvel/api/generator/job%2F..%2F1/status");
}

TEST_F(GeneratorTest, NoAnswerFailsTheSubmit) {
  // Why nothing answered is said, as the validator's client says it.
  const std::string closed = testing::UnreachableURL();
  generator = GeneratorAimedAt(closed);
  const auto unanswered = generator->Submit("MyApi", DocumentURL{"u"}, "go");
  ASSERT_FALSE(unanswered);
  // Binding the returned temporary to a const reference keeps it alive to the end of the test.
  const std::string& message = Shown(unanswered);
  // Only the beginning and the end are compared, because the middle is the transport library's own
  // wording.
  EXPECT_EQ(message.rfind("An unexpected error occurred.\nError: [Post \"" + closed, 0), 0u) << message;
  EXPECT_NE(message.find("Couldn't connect to server]"), std::string::npos) << message;
}

TEST_F(GeneratorTest, TheWaitEndsOnTheJobsOutcome) {
  struct Case {
    std::vector<Answer> polls;
    std::string error;  // empty: no error
    std::size_t requests;
  };
  const auto status = [](const std::string& json) { return Answer{200, json}; };
  // The last answer of a sequence repeats, so a single RUNNING entry serves all twenty polls,
  // after which the wait ends without an error. The statuses 201 and 202 are read like 200. FAILED
  // lists every message, as in [{a} {b}], while VALIDATION_FAILED shows just the first.
  // NONEXISTENT and a 404 both mean an internal error. A 500 with a JSON body lets the polling go
  // on, but a body that cannot be decoded ends it, whatever the status.
  const std::vector<Case> cases{
      {{status(R"({"status": "FINISHED"})")}, "", 1},
      {{status(R"({"status": "NOT_STARTED"})"), status(R"({"status": "VALIDATING_SPEC"})"),
        Answer{201, R"({"status": "RUNNING"})"}, Answer{202, R"({"status": "FINISHED"})"}},
       "",
       4},
      {{status(R"({"status": "RUNNING"})")}, "", 20},
      {{status(R"({"status": "FAILED", "messages": [{"message": "a"}, {"message": "b"}]})")},
       "Generation Failed.\n[{a} {b}]",
       1},
      {{status(R"({"status": "FAILED"})")}, "Generation Failed.\n[]", 1},
      {{status(R"({"status": "VALIDATION_FAILED", "messages": [{"message": "bad"}, {"message": "worse"}]})")},
       "The OpenAPI specification is not valid.\nbad",
       1},
      {{status(R"({"status": "VALIDATION_FAILED", "messages": []})")}, "The OpenAPI specification is not valid.\n", 1},
      {{status(R"({"status": "NONEXISTENT"})")}, "An internal error has occurred, try again", 1},
      {{status(R"({"status": "RUNNING"})"), Answer{404, ""}}, "An internal error has occurred, try again", 2},
      {{status("<html>proxy</html>")}, "Generation Error", 1},
      // The record keeps what the previous poll said.
      {{status(R"({"status": "NOT_STARTED", "messages": [{"message": "queued"}]})"), status("not json")},
       "Generation Error\nqueued",
       2},
      // A running job whose answer is partly undecodable still ends the wait.
      {{status(R"({"status": "RUNNING", "messages": "oops"})")}, "Generation Error", 1},
      // Answers that tell nothing pause and count like a running job.
      {{status(R"({"status": "PAUSED"})")}, "", 20},
      {{Answer{500, R"({"message": "busy"})"}, status(R"({"status": "FINISHED"})")}, "", 2},
      {{Answer{500, R"({"message": "busy"})"}}, "", 20},
      {{Answer{503, "down"}}, "Generation Error", 1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A new stub for each case, so that the request count starts at zero and no answers are left
    // over from the case before.
    StubServer service;
    service.OnSequence("GET", kStatusPath, cases[i].polls);
    generator = GeneratorAimedAt(service.URL());
    const auto waited = generator->WaitForSDKJobToFinish("job-1");
    if (cases[i].error.empty()) {
      EXPECT_TRUE(waited) << i << ": " << Shown(waited);
    } else {
      ASSERT_FALSE(waited) << i;
      EXPECT_EQ(Shown(waited), cases[i].error) << i;
    }
    // The count is what separates a wait that stopped at once from one that used up its polls, as
    // both can end without an error.
    EXPECT_EQ(service.Count("GET", kStatusPath), cases[i].requests) << i;
  }
}

TEST_F(GeneratorTest, AWaitWithoutAnswersEndsAfterTheBoundedPauses) {
  generator = GeneratorAimedAt(testing::UnreachableURL());
  // Running out of polls is not an error, even if none was answered; the download that follows is
  // where a missing archive shows.
  EXPECT_TRUE(generator->WaitForSDKJobToFinish("job-1"));

  // A failed refresh leaves the poll without an answer as well.
  server.On("GET", kStatusPath, Answer{401, "{}"});
  generator = GeneratorAimedAt(server.URL());
  refreshResult = vantle::Fail("expired");
  EXPECT_TRUE(generator->WaitForSDKJobToFinish("job-1"));
  EXPECT_EQ(server.Count("GET", kStatusPath), 20u);
  // Each of the twenty polls gets its own 401 and asks for a refresh again; a failed refresh is
  // not remembered between polls.
  EXPECT_EQ(refreshCalls, 20);
}

// An answer given up on a limit (here one too large to hold) is a reason the
// user could not guess: the submit's message carries it, and a poll so ended
// ends the wait at once instead of costing the limit twenty times.
TEST_F(GeneratorTest, ARequestEndedByALimitNamesItAndEndsTheWait) {
  vantle::http::TransportOptions options;
  options.maxHeldBodyBytes = 64;
  const auto bounded = vantle::http::NewCurlTransport(options);
  auto limited = NewGenerator(*bounded, testing::kAPIEndpoint, "acme", "bearer abc", [] { return std::string(); },
                           testing::SettingsAimedAt(server.URL()));
  // The body is 136 bytes: 34 before the padding, 100 of padding and 2 to close, well over the
  // limit of 64. It is valid JSON for a running job, so without the limit the wait would go on
  // polling.
  const std::string large = R"({"status": "RUNNING", "padding": ")" + std::string(100, 'x') + R"("})";
  server.On("POST", "/corvel/api/generator/go", Answer{202, large});
  server.On("GET", kStatusPath, Answer{200, large});

  const auto submitted = limited->Submit("MyApi", DocumentURL{"u"}, "go");
  ASSERT_FALSE(submitted);
  EXPECT_EQ(Shown(submitted), "An unexpected error occurred.\nError: [Post \"" +
                                           server.URL("/corvel/api/generator/go") +
                                           "\": the answer from 127.0.0.1 is larger than 64 bytes]");
  const auto waited = limited->WaitForSDKJobToFinish("job-1");
  ASSERT_FALSE(waited);
  EXPECT_EQ(Shown(waited), "An unexpected error occurred.\nError: [Get \"" + server.URL(kStatusPath) +
                                        "\": the answer from 127.0.0.1 is larger than 64 bytes]");
  // One poll only, unlike the unanswered polls of the test before, which run to twenty.
  EXPECT_EQ(server.Count("GET", kStatusPath), 1u);
}

TEST_F(GeneratorTest, DownloadWritesTheArchiveReplacingAnOldOne) {
  corvel::testing::TempDir dir;
  const std::string archive = kArchive;
  server.On("GET", "/sdk/job-1.zip", Answer{200, archive, "application/zip"});
  // The old file has 49 bytes and the new archive 22, so writing over it without cutting it short
  // would leave a tail that the content check below catches.
  corvel::testing::WriteFile(dir / "MyApi.zip", "an older and much longer archive than the new one");

  const auto written = generator->DownloadSDK(SubmittedJob(), dir.str(), "MyApi", "go");
  ASSERT_TRUE(written) << Shown(written);
  EXPECT_EQ(*written, dir.str() + SystemPath("/MyApi.zip"));
  EXPECT_EQ(corvel::testing::ReadFile(dir / "MyApi.zip"), archive);
  EXPECT_EQ(server.Requests().at(0).get_header_value("Authorization"), "Bearer abc");

  // The directory ends in "/./" to show that the returned path is cleaned. No file of that name
  // exists yet, so this also covers creating one, which its owner must be able to read.
  const auto fresh = generator->DownloadSDK(SubmittedJob(), dir.str() + "/./", "Other", "go");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, dir.str() + SystemPath("/Other.zip"));
  EXPECT_EQ(std::filesystem::status(*fresh).permissions() & std::filesystem::perms::owner_read,
            std::filesystem::perms::owner_read);
}

TEST_F(GeneratorTest, DownloadSendsTheTokenOnlyToTheServiceItself) {
  corvel::testing::TempDir dir;
  // Only the port differs from the service's address, and that is enough for the token to be held
  // back.
  StubServer elsewhere;  // another port: another origin
  elsewhere.On("GET", "/sdk/job-1.zip", Answer{200, kArchive});
  models::CorvelResponse job = SubmittedJob();
  job.Job.URL = elsewhere.URL("/sdk/job-1.zip");

  const auto written = generator->DownloadSDK(job, dir.str(), "MyApi", "go");
  ASSERT_TRUE(written) << Shown(written);
  EXPECT_EQ(corvel::testing::ReadFile(dir / "MyApi.zip"), kArchive);
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_FALSE(elsewhere.Requests().at(0).has_header("Authorization"));

  // A refusal there is not the service refusing the user's token: no refresh.
  elsewhere.On("GET", "/sdk/job-1.zip", Answer{401, "{}"});
  EXPECT_FALSE(generator->DownloadSDK(job, dir.str(), "MyApi", "go"));
  // The fixture's callback would have succeeded, so the zero shows that no refresh was attempted,
  // not that one failed.
  EXPECT_EQ(refreshCalls, 0);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(GeneratorTest, DownloadFailures) {
  vantle::terminal::SetColorsForTesting(true);
  const std::string url = server.URL("/sdk/job-1.zip");
  struct Case {
    Answer answer;
    std::string error;
  };
  // A 409 and a 500 are both reported as a job still in progress, with the URL to try later; the
  // body of the 500 is not shown. In the 404 case the colour covers the whole message, not only a
  // detail.
  for (const Case& c : {
           Case{Answer{409, ""},
                "The Corvel job is not complete and is taking longer than expected.\nTry `\x1b[0;34m" + url +
                    "\x1b[0m` in a few minutes"},
           Case{Answer{500, "oops"},
                "The Corvel job is not complete and is taking longer than expected.\nTry `\x1b[0;34m" + url +
                    "\x1b[0m` in a few minutes"},
           Case{Answer{404, "gone"}, "\x1b[1;31mAn internal error has occurred:\n[]\x1b[0m"},
       }) {
    server.On("GET", "/sdk/job-1.zip", c.answer);
    // The empty directory means the current one, so the last check looks for MyApi.zip there.
    const auto downloaded = generator->DownloadSDK(SubmittedJob(), "", "MyApi", "go");
    ASSERT_FALSE(downloaded) << c.answer.status;
    EXPECT_EQ(Shown(downloaded), c.error) << c.answer.status;
  }
  // Three requests for three cases: a failed download is not repeated by the client.
  EXPECT_EQ(server.Count("GET", "/sdk/job-1.zip"), 3u);
  EXPECT_FALSE(std::filesystem::exists("MyApi.zip"));
}

TEST_F(GeneratorTest, DownloadReportsAFileThatCannotBeWritten) {
  corvel::testing::TempDir dir;
  // The body is no archive either, yet the expected message is about the file, so the failure to
  // open it is the one reported. The missing directory is not created.
  server.On("GET", "/sdk/job-1.zip", Answer{200, "zip"});
  const std::string target = dir.str() + SystemPath("/missing-dir/MyApi.zip");

  const auto downloaded = generator->DownloadSDK(SubmittedJob(), dir.str() + "/missing-dir", "MyApi", "go");
  ASSERT_FALSE(downloaded);
  EXPECT_EQ(Shown(downloaded),
            "Unable to save the SDK file '" + target + "':\nopen " + target + ": no such file or directory");
}

TEST_F(GeneratorTest, ADownloadBrokenHalfWayLeavesTheEarlierArchiveAndNoPartialFile) {
  corvel::testing::TempDir dir;
  corvel::testing::WriteFile(dir / "MyApi.zip", "the earlier archive");
  // Promises a megabyte, sends a tenth of it and hangs up.
  httplib::Server broken;
  broken.Get("/sdk/job-1.zip", [](const httplib::Request&, httplib::Response& res) {
    // The provider is called again for the remaining bytes. The first call, at offset 0, sends
    // 100,000 of the promised 1,000,000; the next finds a higher offset and returns false, which
    // drops the connection.
    res.set_content_provider(1'000'000, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;
      const std::string piece(100'000, 'k');
      return sink.write(piece.data(), piece.size());
    });
  });
  const int port = broken.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop is called, so it needs its own thread. The loop below
  // waits until the server is running, so that the download and the later stop meet a live server.
  std::thread serving([&] { broken.listen_after_bind(); });
  while (!broken.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  models::CorvelResponse job = SubmittedJob();
  job.Job.URL = "http://127.0.0.1:" + std::to_string(port) + "/sdk/job-1.zip";

  const auto downloaded = generator->DownloadSDK(job, dir.str(), "MyApi", "go");
  // Stopped and joined before the first assertion: a failing ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole process.
  broken.stop();
  serving.join();
  ASSERT_FALSE(downloaded);
  // Not a lost request: an archive cut short, which the message says.
  EXPECT_TRUE(Shown(downloaded).starts_with(
      "The download of '" + dir.str() + SystemPath("/MyApi.zip") + "' is not a complete zip archive (100000 of 1000000 bytes, "
      "Content-Type application/zip): the transfer broke off: Get \"" + job.Job.URL + "\": "))
      << Shown(downloaded);
  EXPECT_EQ(corvel::testing::ReadFile(dir / "MyApi.zip"), "the earlier archive");
  // The earlier archive is the sole entry, so the part that did arrive was not left behind under
  // another name.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"MyApi.zip"});
}

TEST_F(GeneratorTest, ADownloadReplacesALinkedArchiveAtItsTargetKeepingItsPermissions) {
  // Some systems or accounts cannot create symbolic links; the test is then skipped with the
  // reason, not failed.
  if (const auto& why = corvel::testing::WhySymbolicLinksCannotBeMade()) GTEST_SKIP() << *why;
  corvel::testing::TempDir dir;
  server.On("GET", "/sdk/job-1.zip", Answer{200, kArchive, "application/zip"});
  corvel::testing::WriteFile(dir / "real.zip", "old");
  std::filesystem::permissions(dir.str() + "/real.zip", std::filesystem::perms(0600));
  // The link's target is relative, so it is resolved against the directory that holds the link,
  // not the current one.
  std::filesystem::create_symlink("real.zip", dir.str() + "/MyApi.zip");

  ASSERT_TRUE(generator->DownloadSDK(SubmittedJob(), dir.str(), "MyApi", "go"));
  // Renaming a new file onto MyApi.zip would replace the link itself and leave real.zip old. These
  // checks require that the link stays and that its target gets the new content with its mode
  // 0600.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.str() + "/MyApi.zip"));
  EXPECT_EQ(corvel::testing::ReadFile(dir / "real.zip"), kArchive);
  EXPECT_EQ(std::filesystem::status(dir.str() + "/real.zip").permissions(), std::filesystem::perms(0600));
}

// A 200 answer whose body is no complete zip archive (a captive portal's page,
// half an archive) never replaces the earlier archive.
TEST_F(GeneratorTest, ABodyThatIsNoCompleteArchiveLeavesTheEarlierOne) {
  corvel::testing::TempDir dir;
  const std::string page = "<!DOCTYPE html><html><body>Sign in to continue</body></html>";
  const std::string target = dir.str() + SystemPath("/MyApi.zip");
  const std::string start = "The download of '" + target + "' is not a complete zip archive (";
  struct Case {
    Answer answer;
    std::string message;
  };
  // The complete archive is 22 bytes, so cutting it to 21 leaves the end record one byte short. An
  // empty body has its own wording, and so has a missing Content-Type. In the last case the two
  // control bytes must appear as the visible text \x1b and \x9b, so that a server cannot steer the
  // user's terminal.
  for (const Case& c : {
           Case{Answer{200, page, "text/html; charset=utf-8"},
                start + std::to_string(page.size()) + " bytes, Content-Type text/html; charset=utf-8): "
                                                      "not a zip archive"},
           Case{Answer{200, kArchive.substr(0, 21), "application/zip"},
                start + "21 bytes, Content-Type application/zip): not a zip archive"},
           Case{Answer{200, "", ""}, start + "0 bytes, no Content-Type): it is empty"},
           // Outside text reaches the terminal escaped.
           Case{Answer{200, page, "text/html\x1b[2J\x9b"},
                start + std::to_string(page.size()) + " bytes, Content-Type text/html\\x1b[2J\\x9b): "
                                                      "not a zip archive"},
       }) {
    // Written anew for each case, so that a case which wrongly replaced the archive does not make
    // the following ones fail too.
    corvel::testing::WriteFile(dir / "MyApi.zip", "the earlier archive");
    server.On("GET", "/sdk/job-1.zip", c.answer);

    const auto downloaded = generator->DownloadSDK(SubmittedJob(), dir.str(), "MyApi", "go");

    ASSERT_FALSE(downloaded) << c.answer.body;
    EXPECT_EQ(Shown(downloaded), c.message);
    EXPECT_EQ(corvel::testing::ReadFile(dir / "MyApi.zip"), "the earlier archive");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"MyApi.zip"});
  }
}

TEST_F(GeneratorTest, DownloadWithoutAnAnswerIsUnexpected) {
  // A 403 leads to a refresh just as a 401 does. When the refresh fails, the download ends as a
  // request without an answer, with the fixed refresh text in place of the callback's "expired".
  server.On("GET", "/sdk/job-1.zip", Answer{403, "{}"});
  refreshResult = vantle::Fail("expired");
  const auto refused = generator->DownloadSDK(SubmittedJob(), "", "MyApi", "go");
  ASSERT_FALSE(refused);
  EXPECT_EQ(Shown(refused), "An unexpected error occurred.\nError: [Token failed to refresh]");

  models::CorvelResponse unreachable;
  unreachable.Job.URL = testing::UnreachableURL() + "/sdk.zip";
  const auto lost = generator->DownloadSDK(unreachable, "", "MyApi", "go");
  ASSERT_FALSE(lost);
  // Only the start is compared, since the rest depends on the address and on the transport's
  // wording.
  EXPECT_EQ(Shown(lost).rfind("An unexpected error occurred.\nError: [", 0), 0u) << Shown(lost);
}

TEST(SdkFilename, JoinsAndCleansTheDirectoryAndName) {
  struct Case {
    const char* directory;
    const char* name;
    const char* filename;
  };
  // The directory is cleaned before the name is joined on: in "out//sdks/../" the double slash
  // collapses and sdks is cancelled by the dots, which leaves out/MyApi.zip. An empty directory
  // and "." both give the bare file name.
  for (const Case& c : {
           Case{"out", "MyApi", "out/MyApi.zip"},
           Case{"", "MyApi", "MyApi.zip"},
           Case{"./out/", "MyApi", "out/MyApi.zip"},
           Case{"out//sdks/../", "MyApi", "out/MyApi.zip"},
           Case{"/tmp/out", "MyApi", "/tmp/out/MyApi.zip"},
           Case{".", "MyApi", "MyApi.zip"},
       }) {
    EXPECT_EQ(SdkFilename(c.directory, c.name, "go"), SystemPath(c.filename)) << c.directory;
    // The same result is expected for a second platform, so the platform does not enter the file
    // name in these cases.
    EXPECT_EQ(SdkFilename(c.directory, c.name, "android"), SystemPath(c.filename)) << c.directory;
  }
}

TEST(RefreshBearerToken, CleansTheNewTokenAndPassesErrorsOn) {
  // The scheme word gets its capital letter, "bearer n" becoming "Bearer n", while an error from
  // the callback comes through with its message unchanged.
  EXPECT_EQ(RefreshBearerToken([] { return vantle::Result<std::string>("bearer n"); }).value(), "Bearer n");
  EXPECT_EQ(RefreshBearerToken([] { return vantle::Result<std::string>(vantle::Fail("session ended")); })
                .error()
                .message,
            "session ended");
}

}  // namespace
}  // namespace corvel::api
