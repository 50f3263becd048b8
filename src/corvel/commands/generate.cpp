#include "corvel/commands/generate.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel/api/local_file.hpp"
#include "corvel/commands/login_clients.hpp"
#include "corvel/commands/resolved_document.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/sdk_name.hpp"
#include "corvel/utils/unzip.hpp"
#include "corvel/utils/zip_library.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/http/curl_library.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

namespace {

using vantle::terminal::BoldBlue;

// What the command line asks for, checked before any request.
struct GenerateRequest {
  std::string documentLocation;
  LocationKind locationKind;
  std::string sdkName;
  const Platform* platform;
  std::string outputDirectory;
  bool unzip;
};

GenerateRequest ReadCommandLine(const CommandRun& run, const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = BeginCommand(cliContext);
  RequireLogin(run.ui, run.context);
  if (args.empty()) FailWithUsage(cliContext, run.ui);

  // A second argument names the SDK; further arguments are ignored.
  const std::string documentLocation = args[0];
  const std::string sdkName = args.size() >= 2 ? args[1] : utils::SDKNameForLocation(documentLocation);

  const std::optional<LocationKind> locationKind = ChosenLocation(cliContext);
  if (!locationKind) FailWithUsage(cliContext, run.ui, {i18n::T("NoLocationFlagSet")});

  const Platform* platform = ChosenPlatform(cliContext);
  if (platform == nullptr) FailWithUsage(cliContext, run.ui, {i18n::T("PlatformFail")});

  GenerateRequest request{.documentLocation = documentLocation,
                          .locationKind = *locationKind,
                          .sdkName = sdkName,
                          .platform = platform,
                          .outputDirectory = cliContext.String("output"),
                          .unzip = cliContext.Bool("unzip")};

  // The name becomes the archive's file name inside the output directory, so a
  // name that would leave it (or name no file) is refused before any request.
  if (const vantle::Status usable = utils::ValidateSDKName(sdkName); !usable) {
    FailCommand(run.ui, usable.error().message);
  }
  RequireLibrary(run.ui, vantle::http::SystemCurl());
  // Without libzip the unpacking could only fail after the job and the download
  // (which may replace an earlier archive): say what to install before any of it.
  if (request.unzip) RequireLibrary(run.ui, utils::SystemZip());
  return request;
}

// Submits the document and waits for the job to end; the job as submitted.
models::CorvelResponse SubmitAndWait(const CommandRun& run, const GenerateRequest& request,
                                     const LoginClients& clients, api::Generator& generator) {
  vantle::Result<ResolvedDocument> document =
      ResolveDocument(request.locationKind, request.documentLocation, {run.ui, run.context, clients});
  if (!document) FailCommand(run.ui, document.error().message);
  api::Generation<models::CorvelResponse> submitted =
      generator.Submit(request.sdkName, std::move(*document), std::string(request.platform->name));
  if (!submitted) FailCommand(run.ui, GenerationFailureText(submitted.error()));

  if (const api::Generation<void> finished = generator.WaitForSDKJobToFinish(submitted->Job.ID); !finished) {
    FailCommand(run.ui, GenerationFailureText(finished.error()));
  }
  return std::move(*submitted);
}

// Puts the job's archive in the output directory, unpacked when asked.
void DeliverArchive(const CommandRun& run, const GenerateRequest& request, const models::CorvelResponse& job,
                    api::Generator& generator) {
  vantle::terminal::UI& ui = run.ui;
  const std::string platform(request.platform->name);
  if (!request.unzip) {
    const api::Generation<std::string> archive =
        generator.DownloadSDK(job, request.outputDirectory, request.sdkName, platform);
    if (!archive) FailCommand(ui, GenerationFailureText(archive.error()));
    ui.Say("%s", i18n::T("SDKSuccessNoUnzip_NAME_FILENAME",
                         {{"NAME", BoldBlue(request.sdkName)}, {"FILENAME", BoldBlue(*archive)}}));
    ui.Ok();
    return;
  }

  // The archive is unpacked from the temporary name it was downloaded under,
  // which is this run's alone: another run for the same SDK can neither swap
  // its own archive in nor delete this one meanwhile. It takes its name only
  // when the unpacking fails, so that nothing downloaded is lost; after a
  // success it goes. The hold lets the temporary file go before an interrupt
  // ends the run, which it then does when the command returns, saying nothing more.
  const vantle::InterruptHold hold;
  api::Generation<std::unique_ptr<api::ReplacingFile>> archive =
      generator.FetchSDK(job, request.outputDirectory, request.sdkName, platform);
  if (vantle::PendingInterrupt() != 0) return;
  if (!archive) FailCommand(ui, GenerationFailureText(archive.error()));
  api::ReplacingFile& downloaded = **archive;

  const std::string target = request.outputDirectory.empty() ? "." : request.outputDirectory;
  Progress(ui, i18n::T("UnzipSpinnerMessage_FILE", {{"FILE", BoldBlue(target)}}));
  const vantle::Status unpacked = utils::Unzip(downloaded.path(), target, downloaded.temporaryPath());
  const vantle::Status kept = unpacked ? vantle::Status{} : downloaded.Commit();
  if (vantle::PendingInterrupt() != 0) return;
  if (!unpacked) {
    // The earlier tree is as it was. The reason tells what to mend (a full
    // disk, a damaged entry).
    std::string message = i18n::T("UnzipFailed") + "\n" + vantle::EscapeControls(unpacked.error().message);
    if (!kept) message += "\n" + vantle::EscapeControls(kept.error().message);
    FailCommand(ui, message);
  }
  if (target == ".") {
    ui.Say("%s", i18n::T("SDKSuccessCurrentDirectory_NAME", {{"Name", BoldBlue(request.sdkName)}}));
  } else {
    ui.Say("%s", i18n::T("SDKSuccessTargetDirectory_NAME_TARGET",
                         {{"Name", BoldBlue(request.sdkName)}, {"TARGET", BoldBlue(target)}}));
  }
  ui.Ok();
}

}  // namespace

void RunGenerate(const CommandRun& run, const vantle::cli::Context& cliContext) {
  const GenerateRequest request = ReadCommandLine(run, cliContext);
  Progress(run.ui, i18n::T("GeneratingSpinnerMessage_NAME_PLATFORM",
                           {{"NAME", BoldBlue(request.sdkName)}, {"PLATFORM", BoldBlue(request.platform->displayName)}}));
  const LoginClients clients(run.context, run.factory);
  const std::unique_ptr<api::Generator> generator = clients.NewGenerator();
  const models::CorvelResponse job = SubmitAndWait(run, request, clients, *generator);
  DeliverArchive(run, request, job, *generator);
}

}  // namespace corvel::commands
