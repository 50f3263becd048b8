#include "corvel/commands/app_table.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "corvel/api/error_text.hpp"
#include "corvel/api/plain_request.hpp"
#include "corvel/api/task_pool.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

namespace {

using i18n::T;
using vantle::terminal::Colorize;
using vantle::terminal::ColorizeBold;

using Row = std::vector<std::string>;

// The row of one application: its document, the validator's mark and the
// cells. Rows of several applications are decided at once (AppRows); this is
// the only code that decides one.
vantle::Result<Row> DecideRow(const AppTableServices& services, const models::CFAppsResource& app, bool withURLs) {
  const api::AppDocument document = services.cloudFoundry.GetAppDocument(app);
  if (document.kind == api::AppDocument::Kind::Unreadable) {
    // A failed refresh ends the listing with its own text, as it does on the
    // first page: which application's request meets it first differs from
    // run to run.
    if (document.refreshFailed) return vantle::Fail(document.errorDetails);
    return vantle::Fail(AppDocumentText(document, app.Entity.Name));
  }
  const bool hasURL = document.kind == api::AppDocument::Kind::URL;
  // Whether the document answers a plain GET, sent without the user's token.
  const bool answers = hasURL && api::AnswersOK(services.transport, document.url);

  const auto& state = app.Entity.State;
  std::string valid = ColorizeBold("X", vantle::terminal::Magenta);
  if (state == "STARTED" && hasURL) {
    const api::Verdict verdict = services.validator.Validate(api::DocumentURL{document.url});
    if (verdict.Valid()) {
      valid = ColorizeBold("✓", vantle::terminal::Green);
    } else if (verdict.refreshFailed) {
      return vantle::Fail(api::ErrorListText(verdict.errors));
    } else if (verdict.limitReached) {
      // The service let the check wait past a limit (or answered past one):
      // that says nothing of the document, and the listing stops on it.
      return vantle::Fail(VerdictText(verdict));
    }
  }

  std::string stateCell;
  if (state == "STARTED") {
    stateCell = ColorizeBold(T("STARTED"), vantle::terminal::Green);
  } else if (state == "STOPPED") {
    stateCell = ColorizeBold(T("STOPPED"), vantle::terminal::Magenta);
  } else {
    stateCell = ColorizeBold(T("UNKNOWN"), vantle::terminal::Red);
  }

  Row row{ShortAppName(app.Entity.Name), std::move(stateCell),
          RuntimeName(app.Entity.DetectedBuildpack, app.Entity.Buildpack), std::move(valid)};
  if (withURLs) row.push_back(AppDocumentText(document, app.Entity.Name, answers));
  return row;
}

// Rows decided on a few threads, one application each at a time, and put back
// in the order the applications were added. Each check is a chain of
// requests, so there are as many threads as the transport has requests on the
// wire at once: more would only wait for the transport. The cost of the
// concurrency is here and in the thread-safe transport and token wrapper: a
// slot per application, a pool of threads, and the rule that a failure hides
// every later row, as it does when the rows are decided one after another. A
// check that throws is such a failure: the exception is thrown again on the
// caller's thread when its row's turn comes, as if the rows were decided there.
class AppRows {
 public:
  AppRows(const AppTableServices& services, bool withURLs)
      : services_(services),
        withURLs_(withURLs),
        pool_(static_cast<std::size_t>(services.transport.RequestsAtOnce())) {}
  AppRows(const AppRows&) = delete;
  AppRows& operator=(const AppRows&) = delete;
  // Left early (an exception on the caller's thread), the checks not yet
  // begun are dropped rather than waited for.
  ~AppRows() { Abandon(); }

  void Add(const models::CFAppsResource& app) {
    Slot& slot = slots_.emplace_back(app, slots_.size());
    pool_.Add([this, &slot] {
      // An earlier application failed, or the table was given up: this row
      // would never be shown.
      if (slot.index >= firstFailure_.load()) return;
      bool failed = false;
      try {
        slot.row = DecideRow(services_, slot.app, withURLs_);
        failed = !*slot.row;
      } catch (...) {
        slot.thrown = std::current_exception();
        failed = true;
      }
      if (failed) {
        std::size_t known = firstFailure_.load();
        while (slot.index < known && !firstFailure_.compare_exchange_weak(known, slot.index)) {
        }
      }
    });
  }

  // Stops the checks not yet begun; those under way end on their own.
  void Abandon() { firstFailure_.store(0); }

  vantle::Result<TablePtr> Finish(std::ostream& out) {
    pool_.Wait();
    std::vector<std::string> headers{T("Name"), T("State"), T("Runtime Type"), T("Valid")};
    if (withURLs_) headers.push_back(T("Open API URL"));
    auto table = vantle::terminal::NewPrintableTable(out, std::move(headers));
    for (auto& slot : slots_) {
      if (slot.thrown) std::rethrow_exception(slot.thrown);
      if (!slot.row) continue;  // skipped, after a failure that was returned already
      if (!*slot.row) return std::unexpected(slot.row->error());
      table->Add(std::move(**slot.row));
    }
    return table;
  }

 private:
  struct Slot {
    Slot(const models::CFAppsResource& app, std::size_t index) : app(app), index(index) {}
    models::CFAppsResource app;
    std::size_t index;
    std::optional<vantle::Result<Row>> row;  // set by the check
    std::exception_ptr thrown;               // or this, when the check threw
  };

  const AppTableServices& services_;
  const bool withURLs_;
  // A deque keeps every slot in place while more are added.
  std::deque<Slot> slots_;
  std::atomic<std::size_t> firstFailure_{std::numeric_limits<std::size_t>::max()};
  api::TaskPool pool_;  // last: its threads end before the slots go
};

}  // namespace

vantle::Result<TablePtr> ValidatedAppsTable(const AppTableServices& services, const std::string& spaceGUID,
                                            bool withURLs, std::ostream& out) {
  AppRows rows(services, withURLs);
  std::optional<std::int64_t> total;
  auto walked = services.cloudFoundry.WalkApps(spaceGUID, [&](const models::CloudFoundryAppsAPIResponse& page) {
    if (!total) total = page.TotalResults;
    if (*total <= 0) return;
    for (const auto& app : page.Resources) rows.Add(app);
  });
  if (!walked) {
    rows.Abandon();
    return std::unexpected(walked.error());
  }
  if (total.value_or(0) <= 0) return TablePtr();
  return rows.Finish(out);
}

std::string AppDocumentText(const api::AppDocument& document, const std::string& appName, bool answers) {
  switch (document.kind) {
    case api::AppDocument::Kind::URL:
      if (answers) return document.url;
      return T("{{.OPENAPIENDPOINT}}", {{"OPENAPIENDPOINT", Colorize(document.url, vantle::terminal::Red)}});
    case api::AppDocument::Kind::NoRoute:
    case api::AppDocument::Kind::NoSpecVariable:
      return T("EnvNotSet_ENV", {{"ENV", vantle::terminal::BoldBlue("OPENAPI_SPEC")}});
    case api::AppDocument::Kind::Unreadable:
      if (document.errorDescription) return ColorizeBold(*document.errorDescription, vantle::terminal::Red);
      return T("CouldNotGetAppsSpec_APPNAME_ERROR", {{"APPNAME", Colorize(appName, vantle::terminal::Blue)},
                                                     {"ERROR", ColorizeBold(document.errorDetails, vantle::terminal::Red)}});
  }
  return {};
}

std::string RuntimeName(const std::string& detectedBuildpack, const std::string& buildpack) {
  struct Runtime {
    std::array<std::string_view, 2> markers;
    std::string_view id;
  };
  // First match wins, so "python-django" is GO.
  static constexpr std::array<Runtime, 9> kRuntimes{{
      {{"swift", "Swift"}, "Swift"},
      {{"java", "Java"}, "Java"},
      {{"node", "Node"}, "Node"},
      {{".net", ".NET"}, "ASP.NET"},
      {{"go", "Go"}, "GO"},
      {{"php", "Php"}, "PHP"},
      {{"python", "Python"}, "Python"},
      {{"ruby", "Ruby"}, "Ruby"},
      {{"tomcat", "Tomcat"}, "Tomcat"},
  }};
  const std::string& examined = !buildpack.empty() ? buildpack : detectedBuildpack;
  if (!examined.empty()) {
    for (const auto& runtime : kRuntimes) {
      for (const auto marker : runtime.markers) {
        if (examined.find(marker) != std::string::npos) return T(runtime.id);
      }
    }
  }
  return ColorizeBold(T("Unknown"), vantle::terminal::Red);
}

std::string ShortAppName(const std::string& name) {
  if (name.size() < 30) return name;
  return name.substr(0, 26) + "...";
}

}  // namespace corvel::commands
