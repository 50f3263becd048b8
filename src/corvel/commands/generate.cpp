#include "corvel/commands/generate.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "corvel/api/local_file.hpp"
#include "corvel/commands/command_failure.hpp"
#include "corvel/commands/resolved_document.hpp"
#include "corvel/commands/service_text.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "corvel/utils/sdk_name.hpp"
#include "corvel/utils/unzip.hpp"
#include "corvel/utils/zip_library.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/http/curl_library.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

using vantle::terminal::BoldBlue;

void Generate::Run(const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = utils::BeginCommand(cliContext, ui, "generate");

  if (const vantle::Status loggedIn = utils::FailIfUserisNotLoggedIn(context); !loggedIn) {
    utils::FailedOnError(ui, loggedIn.error().message, loggedIn.error());
  }

  if (args.empty()) utils::FailWithUsage(cliContext, ui);

  // A second argument names the SDK; further arguments are ignored.
  const std::string documentLocation = args[0];
  const std::string sdkName = args.size() >= 2 ? args[1] : utils::SDKNameForLocation(documentLocation);

  const std::optional<LocationKind> locationKind = ChosenLocation(cliContext);
  if (!locationKind) utils::FailWithUsage(cliContext, ui, {i18n::T("NoLocationFlagSet")});

  const Platform* chosenPlatform = ChosenPlatform(cliContext);
  if (chosenPlatform == nullptr) utils::FailWithUsage(cliContext, ui, {i18n::T("PlatformFail")});
  const std::string platform(chosenPlatform->name);

  const std::string outputDirectory = cliContext.String("output");
  const bool unzip = cliContext.Bool("unzip");

  // The name becomes the archive's file name inside the output directory, so a
  // name that would leave it (or name no file) is refused before any request.
  if (const vantle::Status usable = utils::ValidateSDKName(sdkName); !usable) {
    FailCommand(ui, usable.error().message);
  }
  RequireLibrary(ui, vantle::http::SystemCurl());
  // Without libzip the unpacking could only fail after the job and the download
  // (which may replace an earlier archive): say what to install before any of it.
  if (unzip) RequireLibrary(ui, utils::SystemZip());

  const std::string locale = context.Locale();
  utils::UISpinnerStart(ui,
                        i18n::T("GeneratingSpinnerMessage_NAME_PLATFORM",
                                {{"NAME", BoldBlue(sdkName)}, {"PLATFORM", BoldBlue(chosenPlatform->displayName)}}),
                        locale);

  const LoginClients clients(context, factory);
  const std::unique_ptr<api::Corvel> generator = clients.NewGenerator();

  vantle::Result<ResolvedDocument> document = ResolveDocument(*locationKind, documentLocation, {ui, context, clients});
  if (!document) FailCommand(ui, document.error().message);
  const api::Generation<models::CorvelResponse> submitted = std::visit(
      Overloaded{
          [&](DocumentUpload& upload) {
            return generator->GenerateSDKFromOpenAPIDocument(sdkName, std::move(upload), platform);
          },
          [&](const DocumentURL& url) { return generator->GenerateSDKFromOpenAPIURL(sdkName, url.url, platform); },
          [&](const utils::LocalSpec& served) {
            return generator->GenerateSDKFromLocalData(sdkName, served.document, platform, served.contentType);
          },
      },
      *document);
  if (!submitted) FailCommand(ui, GenerationFailureText(submitted.error()));

  if (const api::Generation<void> finished = generator->WaitForSDKJobToFinish(submitted->Job.ID); !finished) {
    FailCommand(ui, GenerationFailureText(finished.error()));
  }

  if (!unzip) {
    const api::Generation<std::string> archive = generator->DownloadSDK(*submitted, outputDirectory, sdkName, platform);
    if (!archive) FailCommand(ui, GenerationFailureText(archive.error()));
    ui.Say("%s",
           i18n::T("SDKSuccessNoUnzip_NAME_FILENAME", {{"NAME", BoldBlue(sdkName)}, {"FILENAME", BoldBlue(*archive)}}));
    ui.Ok();
    return;
  }

  // The archive is unpacked from the temporary name it was downloaded under,
  // which is this run's alone: another run for the same SDK can neither swap
  // its own archive in nor delete this one meanwhile. It takes its name only
  // when the unpacking fails, so that nothing downloaded is lost; after a
  // success it goes. The hold lets the temporary file go before an interrupt
  // ends the run, which it then does when Run returns, saying nothing more.
  const vantle::InterruptHold hold;
  api::Generation<std::unique_ptr<api::ReplacingFile>> archive =
      generator->FetchSDK(*submitted, outputDirectory, sdkName, platform);
  if (vantle::PendingInterrupt() != 0) return;
  if (!archive) FailCommand(ui, GenerationFailureText(archive.error()));
  api::ReplacingFile& downloaded = **archive;

  const std::string target = outputDirectory.empty() ? "." : outputDirectory;
  utils::UISpinnerStart(ui, i18n::T("UnzipSpinnerMessage_FILE", {{"FILE", BoldBlue(target)}}), locale);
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
    ui.Say("%s", i18n::T("SDKSuccessCurrentDirectory_NAME", {{"Name", BoldBlue(sdkName)}}));
  } else {
    ui.Say("%s", i18n::T("SDKSuccessTargetDirectory_NAME_TARGET",
                         {{"Name", BoldBlue(sdkName)}, {"TARGET", BoldBlue(target)}}));
  }
  ui.Ok();
}

}  // namespace corvel::commands
