#include "corvel/commands/generate.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <variant>

#include "corvel/commands/command_failure.hpp"
#include "corvel/commands/resolved_document.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "corvel/utils/sdk_name.hpp"
#include "corvel/utils/unzip.hpp"
#include "corvel/utils/zip_library.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/http/curl_library.hpp"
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
  const std::unique_ptr<api::OpenAPIValidator> validator = clients.NewValidator();

  ResolvedDocument document = ResolveDocument(
      *locationKind, documentLocation, {ui, context, clients, *validator});
  const vantle::Result<models::CorvelResponse> submitted = std::visit(
      Overloaded{
          [&](DocumentUpload& upload) {
            if (!upload.bundled) return generator->GenerateSDKFromOpenAPIFile(sdkName, upload.path, platform);
            return generator->GenerateSDKFromOpenAPIDocument(sdkName, {std::move(*upload.bundled), upload.path},
                                                             platform);
          },
          [&](const DocumentURL& url) { return generator->GenerateSDKFromOpenAPIURL(sdkName, url.url, platform); },
          [&](const utils::LocalSpec& served) {
            return generator->GenerateSDKFromLocalData(sdkName, served.document, platform, served.contentType);
          },
      },
      document);
  if (!submitted) FailCommand(ui, submitted.error().message);

  if (const vantle::Status finished = generator->WaitForSDKJobToFinish(submitted->Job.ID); !finished) {
    FailCommand(ui, finished.error().message);
  }

  const vantle::Result<std::string> archive = generator->DownloadSDK(*submitted, outputDirectory, sdkName, platform);
  if (!archive) FailCommand(ui, archive.error().message);

  if (!unzip) {
    ui.Say("%s",
           i18n::T("SDKSuccessNoUnzip_NAME_FILENAME", {{"NAME", BoldBlue(sdkName)}, {"FILENAME", BoldBlue(*archive)}}));
    ui.Ok();
    return;
  }

  const std::string target = outputDirectory.empty() ? "." : outputDirectory;
  utils::UISpinnerStart(ui, i18n::T("UnzipSpinnerMessage_FILE", {{"FILE", BoldBlue(target)}}), locale);
  // Another run for the same SDK may put its own archive at this name at any
  // moment: only the archive that this run downloaded is deleted afterwards.
  struct stat downloaded {};
  const bool identified = ::stat(archive->c_str(), &downloaded) == 0;
  if (const vantle::Status unpacked = utils::Unzip(*archive, target); !unpacked) {
    // The archive stays where the download put it, so nothing is lost; the
    // earlier tree is as it was. The reason tells what to mend (a full disk, a
    // damaged entry).
    FailCommand(ui, i18n::T("UnzipFailed") + "\n" + vantle::EscapeControls(unpacked.error().message));
  }
  if (target == ".") {
    ui.Say("%s", i18n::T("SDKSuccessCurrentDirectory_NAME", {{"Name", BoldBlue(sdkName)}}));
  } else {
    ui.Say("%s", i18n::T("SDKSuccessTargetDirectory_NAME_TARGET",
                         {{"Name", BoldBlue(sdkName)}, {"TARGET", BoldBlue(target)}}));
  }
  // The unpacked tree is what the user asked for; a leftover archive is harmless.
  struct stat now {};
  if (identified && ::stat(archive->c_str(), &now) == 0 && now.st_dev == downloaded.st_dev &&
      now.st_ino == downloaded.st_ino) {
    ::unlink(archive->c_str());
  }
  ui.Ok();
}

}  // namespace corvel::commands
