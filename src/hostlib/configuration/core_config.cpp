/*
 * Presents two configuration files, the VT one and the Cloud Foundry one, as a single
 * configuration object. Getters copy values out of the record in memory, and setters go through
 * the repository's Set, which applies the change to the file as it is now and saves it. Some
 * settings live in both files, and the session is spread over both. The token refreshes do more:
 * they lock and prepare the files first, send the refresh token only if no other process has
 * renewed it, and then store the answer. The factory functions at the end build the object from
 * default paths, given paths or given persistors.
 */
#include "hostlib/configuration/core_config.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/configuration/disk_persistor.hpp"
#include "hostlib/configuration/locations.hpp"
#include "hostlib/configuration/token_info.hpp"

namespace vantle::configuration {
namespace {

// Room reserved beside a file, above its present size, for the new tokens of a
// refresh: far more than any token server issues. A larger answer is still
// written; only the promise that the disk has room for it is gone.
constexpr std::size_t kRoomForNewTokens = 32 * 1024;

// A refresh token is spent once sent: the first Ctrl-C waits for the answer so
// that the new pair is stored, and says so; a second one quits at once.
constexpr InterruptNotice kRefreshNotice{
    "\nWaiting for the token server's answer, so that the new login is kept; press Ctrl-C again to quit now.\n",
    "\nQuitting now: the login may have to be renewed with 'vantle login'.\n"};

// How long a refresh waits for another process's refresh of the same file.
// That one holds the lock while its request runs, which the transport ends
// when connecting, or the answer, stalls longer than its time limit (the VT
// file's HTTPTimeout seconds, or 60): the wait covers both, and the storing.
std::chrono::milliseconds RefreshLockWait(std::int64_t httpTimeoutSeconds) {
  constexpr std::int64_t kDefaultLimit = 60;
  constexpr std::int64_t kLongestLimit = 24 * 60 * 60;  // keeps the sum far from overflowing
  // Zero and negative timeouts mean the default: 0 gives 60, 30 stays 30, and anything above a day
  // is cut to 86400.
  const std::int64_t limit = httpTimeoutSeconds > 0 ? std::min(httpTimeoutSeconds, kLongestLimit) : kDefaultLimit;
  // Twice the limit, once for connecting and once for the answer, plus 5 seconds for storing: a
  // timeout of 30 waits 65 seconds, the default 125.
  return std::chrono::seconds(2 * limit + 5);
}

// Shared by the plain setters and the refreshes. Both tokens are replaced together, even by empty
// ones, so an access token never stays beside the refresh token of another pair.
void StoreUAATokens(CFConfigData& data, const TokenPair& tokens) {
  data.AccessToken = tokens.AccessToken;
  data.RefreshToken = tokens.RefreshToken;
}

// The same for the IAM pair, which lives in the VT file.
void StoreIAMTokens(VTConfigData& data, const TokenPair& tokens) {
  data.IAMToken = tokens.AccessToken;
  data.IAMRefreshToken = tokens.RefreshToken;
}

// Hands each operation to the repository of the file that holds the value.
class configRepository final : public ReadWriter {
 public:
  // Takes ownership of both repositories. No file is read here; each is loaded by the first
  // operation that needs it.
  configRepository(std::unique_ptr<cfConfigRepository> cf, std::unique_ptr<vtConfigRepository> vt,
                   std::string defaultCLIInfoURL)
      : cf_(std::move(cf)), vt_(std::move(vt)), defaultCLIInfoURL_(std::move(defaultCLIInfoURL)) {}

  // VT file
  std::string ConsoleEndpoint() override { return vt_->Get([](const VTConfigData& d) { return d.ConsoleEndpoint; }); }
  // The value is copied while the shared lock is held, so it stays valid when another thread
  // changes the record. Two getters called in a row are two separate looks and may straddle a
  // change.
  std::string Region() override { return vt_->Get([](const VTConfigData& d) { return d.Region; }); }
  std::string RegionID() override { return vt_->Get([](const VTConfigData& d) { return d.RegionID; }); }
  std::string IAMToken() override { return vt_->Get([](const VTConfigData& d) { return d.IAMToken; }); }
  std::string IAMRefreshToken() override { return vt_->Get([](const VTConfigData& d) { return d.IAMRefreshToken; }); }
  Account CurrentAccount() override { return vt_->Get([](const VTConfigData& d) { return d.Account; }); }
  // The GUID alone decides; an account with only its other fields set does not count.
  bool HasAccount() override { return !CurrentAccount().GUID.empty(); }
  // Not stored anywhere: it is taken out of the current IAM token on each call, so it changes with
  // the token.
  std::string LDXAccountID() override { return NewIAMTokenInfo(IAMToken()).Accounts.LDXAccountID; }
  // An absent list, which the file may hold as null, reads as an empty one.
  std::vector<PluginRepo> PluginRepos() override {
    return vt_->Get([](const VTConfigData& d) { return d.PluginRepos.value_or(std::vector<PluginRepo>{}); });
  }
  // Names match without regard to ASCII case, and the first match in file order wins. The search
  // runs on a copy of the list, and the result is a copy too. Without a match the record is empty
  // and the flag false.
  std::pair<PluginRepo, bool> FindPluginRepo(const std::string& name) override {
    const std::string wanted = ToLowerASCII(name);
    for (const PluginRepo& repo : PluginRepos()) {
      if (ToLowerASCII(repo.Name) == wanted) return {repo, true};
    }
    return {PluginRepo{}, false};
  }
  std::string Locale() override { return vt_->Get([](const VTConfigData& d) { return d.Locale; }); }
  std::string Trace() override { return vt_->Get([](const VTConfigData& d) { return d.Trace; }); }
  std::string ColorEnabled() override { return vt_->Get([](const VTConfigData& d) { return d.ColorEnabled; }); }
  std::int64_t HTTPTimeout() override { return vt_->Get([](const VTConfigData& d) { return d.HTTPTimeout; }); }
  // The built-in address stands in only while reading; the file's own value stays empty, so a
  // later built-in address still takes effect.
  std::string CLIInfoEndpoint() override {
    std::string endpoint = vt_->Get([](const VTConfigData& d) { return d.CLIInfoEndpoint; });
    return endpoint.empty() ? defaultCLIInfoURL_ : endpoint;
  }
  bool CheckCLIVersionDisabled() override {
    return vt_->Get([](const VTConfigData& d) { return d.CheckCLIVersionDisabled; });
  }
  bool UsageStatsDisabled() override { return vt_->Get([](const VTConfigData& d) { return d.UsageStatsDisabled; }); }

  // Cloud Foundry file
  std::string APIEndpoint() override { return cf_->Get([](const CFConfigData& d) { return d.Target; }); }
  std::string APIVersion() override { return cf_->Get([](const CFConfigData& d) { return d.APIVersion; }); }
  bool HasAPIEndpoint() override {
    // Both fields are read under one lock, so they belong to the same state of the record.
    return cf_->Get([](const CFConfigData& d) { return !d.APIVersion.empty() && !d.Target.empty(); });
  }
  std::string AuthenticationEndpoint() override {
    return cf_->Get([](const CFConfigData& d) { return d.AuthorizationEndpoint; });
  }
  std::string LoggregatorEndpoint() override {
    return cf_->Get([](const CFConfigData& d) { return d.LoggregatorEndpoint; });
  }
  std::string DopplerEndpoint() override { return cf_->Get([](const CFConfigData& d) { return d.DopplerEndpoint; }); }
  std::string UAAEndpoint() override { return cf_->Get([](const CFConfigData& d) { return d.UaaEndpoint; }); }
  std::string RoutingAPIEndpoint() override {
    return cf_->Get([](const CFConfigData& d) { return d.RoutingAPIEndpoint; });
  }
  std::string SSHOAuthClient() override { return cf_->Get([](const CFConfigData& d) { return d.SSHOAuthClient; }); }
  std::string MinCFCLIVersion() override { return cf_->Get([](const CFConfigData& d) { return d.MinCLIVersion; }); }
  std::string MinRecommendedCFCLIVersion() override {
    return cf_->Get([](const CFConfigData& d) { return d.MinRecommendedCLIVersion; });
  }
  std::string UAAToken() override { return cf_->Get([](const CFConfigData& d) { return d.AccessToken; }); }
  std::string UAARefreshToken() override { return cf_->Get([](const CFConfigData& d) { return d.RefreshToken; }); }
  // Tells only that a token is stored, not that it is still accepted: an expired one counts as
  // logged in.
  bool IsLoggedIn() override { return !UAAToken().empty(); }
  // The user's name, e-mail and GUID are not fields of the file; they are read out of the UAA
  // token each time.
  std::string Username() override { return NewUAATokenInfo(UAAToken()).Username; }
  std::string UserEmail() override { return NewUAATokenInfo(UAAToken()).Email; }
  std::string UserGUID() override { return NewUAATokenInfo(UAAToken()).UserGUID; }
  OrganizationFields CurrentOrganizationFields() override {
    return cf_->Get([](const CFConfigData& d) { return d.OrganizationFields; });
  }
  bool HasOrganization() override {
    // One copy serves both tests, so GUID and name come from the same moment. An organization with
    // only one of them set does not count.
    const OrganizationFields organization = CurrentOrganizationFields();
    return !organization.GUID.empty() && !organization.Name.empty();
  }
  SpaceFields CurrentSpaceFields() override { return cf_->Get([](const CFConfigData& d) { return d.SpaceFields; }); }
  bool HasSpace() override {
    const SpaceFields space = CurrentSpaceFields();
    return !space.GUID.empty() && !space.Name.empty();
  }
  bool IsSSLDisabled() override { return cf_->Get([](const CFConfigData& d) { return d.SSLDisabled; }); }

  // VT file setters
  void SetConsoleEndpoint(const std::string& v) override { vt_->Set([&](VTConfigData& d) { d.ConsoleEndpoint = v; }); }
  // Each setter is a full locked read, change and write of the file. Capturing by reference is
  // fine because Set runs the change before it returns. A failure reaches the error callback, not
  // the caller, and the new value stays in memory.
  void SetRegion(const std::string& v) override { vt_->Set([&](VTConfigData& d) { d.Region = v; }); }
  void SetRegionID(const std::string& v) override { vt_->Set([&](VTConfigData& d) { d.RegionID = v; }); }
  void SetIAMToken(const std::string& v) override { vt_->Set([&](VTConfigData& d) { d.IAMToken = v; }); }
  void SetIAMRefreshToken(const std::string& v) override { vt_->Set([&](VTConfigData& d) { d.IAMRefreshToken = v; }); }
  void SetAccount(const Account& v) override { vt_->Set([&](VTConfigData& d) { d.Account = v; }); }
  void SetPluginRepo(const PluginRepo& repo) override {
    vt_->Set([&](VTConfigData& d) {
      // The list may be absent, and it must exist before anything can be appended. Names are not
      // compared: a second repository of the same name goes behind the first, which is the one
      // FindPluginRepo returns.
      if (!d.PluginRepos) d.PluginRepos.emplace();
      d.PluginRepos->push_back(repo);
    });
  }
  // Removes the first repository whose name matches without regard to ASCII case; a later one of
  // the same name stays and is then the one found.
  void UnSetPluginRepo(const std::string& name) override {
    const std::string wanted = ToLowerASCII(name);
    vt_->Set([&](VTConfigData& d) {
      if (!d.PluginRepos) return;
      auto& repos = *d.PluginRepos;
      const auto found = std::ranges::find_if(repos, [&](const PluginRepo& r) { return ToLowerASCII(r.Name) == wanted; });
      // Erasing end() is undefined, so an unknown name has to leave the list alone.
      if (found != repos.end()) repos.erase(found);
    });
  }
  // Kept in both files, while Locale() reads the VT copy alone. The two saves are separate, and
  // the first file's lock is released before the second is taken.
  void SetLocale(const std::string& v) override {
    vt_->Set([&](VTConfigData& d) { d.Locale = v; });
    cf_->Set([&](CFConfigData& d) { d.Locale = v; });
  }
  // Stored in both files as the locale is; Trace() reads the VT copy.
  void SetTrace(const std::string& v) override {
    vt_->Set([&](VTConfigData& d) { d.Trace = v; });
    cf_->Set([&](CFConfigData& d) { d.Trace = v; });
  }
  // Stored in both files as well; ColorEnabled() reads the VT copy.
  void SetColorEnabled(const std::string& v) override {
    vt_->Set([&](VTConfigData& d) { d.ColorEnabled = v; });
    cf_->Set([&](CFConfigData& d) { d.ColorEnabled = v; });
  }
  // Any number is stored as given; RefreshLockWait is where zero, negative and very large values
  // are brought into range.
  void SetHTTPTimeout(std::int64_t v) override { vt_->Set([&](VTConfigData& d) { d.HTTPTimeout = v; }); }
  void SetCLIInfoEndpoint(const std::string& v) override { vt_->Set([&](VTConfigData& d) { d.CLIInfoEndpoint = v; }); }
  void SetCheckCLIVersionDisabled(bool v) override {
    vt_->Set([&](VTConfigData& d) { d.CheckCLIVersionDisabled = v; });
  }
  void SetUsageStatsDisabled(bool v) override { vt_->Set([&](VTConfigData& d) { d.UsageStatsDisabled = v; }); }

  // Cloud Foundry file setters
  void SetAPIEndpoint(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.Target = v; }); }
  void SetAPIVersion(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.APIVersion = v; }); }
  void SetAuthenticationEndpoint(const std::string& v) override {
    cf_->Set([&](CFConfigData& d) { d.AuthorizationEndpoint = v; });
  }
  void SetLoggregatorEndpoint(const std::string& v) override {
    cf_->Set([&](CFConfigData& d) { d.LoggregatorEndpoint = v; });
  }
  void SetDopplerEndpoint(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.DopplerEndpoint = v; }); }
  void SetUAAEndpoint(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.UaaEndpoint = v; }); }
  void SetRoutingAPIEndpoint(const std::string& v) override {
    cf_->Set([&](CFConfigData& d) { d.RoutingAPIEndpoint = v; });
  }
  void SetSSHOAuthClient(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.SSHOAuthClient = v; }); }
  void SetMinCFCLIVersion(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.MinCLIVersion = v; }); }
  void SetMinRecommendedCFCLIVersion(const std::string& v) override {
    cf_->Set([&](CFConfigData& d) { d.MinRecommendedCLIVersion = v; });
  }
  // Replaces the access token alone. For a new pair use SetUAATokens, which puts both tokens into
  // one write.
  void SetUAAToken(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.AccessToken = v; }); }
  void SetUAARefreshToken(const std::string& v) override { cf_->Set([&](CFConfigData& d) { d.RefreshToken = v; }); }
  void SetOrganizationFields(const OrganizationFields& v) override {
    cf_->Set([&](CFConfigData& d) { d.OrganizationFields = v; });
  }
  void SetSpaceFields(const SpaceFields& v) override { cf_->Set([&](CFConfigData& d) { d.SpaceFields = v; }); }
  void SetSSLDisabled(bool v) override { cf_->Set([&](CFConfigData& d) { d.SSLDisabled = v; }); }

  // Both files, one at a time: only a refresh holds both locks (below).
  void ClearSession() override {
    // Clears the UAA pair and the targeted organization and space. The API endpoint stays, so a
    // new login can go to the same target.
    cf_->Set([](CFConfigData& d) {
      d.AccessToken.clear();
      d.RefreshToken.clear();
      d.OrganizationFields = {};
      d.SpaceFields = {};
    });
    // Region and console endpoint stay as well; ClearAPIInfo is what removes those.
    vt_->Set([](VTConfigData& d) {
      d.IAMToken.clear();
      d.IAMRefreshToken.clear();
      d.Account = {};
    });
  }
  void ClearAPIInfo() override {
    // Clearing the target is enough to make HasAPIEndpoint() false, though the API version and the
    // other endpoints remain.
    cf_->Set([](CFConfigData& d) { d.Target.clear(); });
    vt_->Set([](VTConfigData& d) {
      d.Region.clear();
      d.RegionID.clear();
      d.ConsoleEndpoint.clear();
    });
  }

  // One change, hence one write: no saved state of the file pairs the new access token with the
  // old refresh token.
  void SetUAATokens(const TokenPair& tokens) override {
    cf_->Set([&](CFConfigData& d) { StoreUAATokens(d, tokens); });
  }
  // Two files mean two writes, the VT file first; neither lock is held while the other file is
  // written.
  void SetIAMTokens(const IAMTokenPairs& tokens) override {
    vt_->Set([&](VTConfigData& d) { StoreIAMTokens(d, tokens.IAM); });
    cf_->Set([&](CFConfigData& d) { StoreUAATokens(d, tokens.UAA); });
  }

  Status RefreshUAATokensOnce(const UAARefresh& refresh) override {
    // The access token this process has been using, noted before the wait for the lock. Comparing
    // it with the file afterwards shows whether another process has refreshed meanwhile.
    const std::string refused = UAAToken();
    const auto lockWait = RefreshLockWait(HTTPTimeout());
    // From here a Ctrl-C or SIGTERM waits until nothing is half done: the wait
    // for the lock ends, or the new pair is stored, or the temporary file is gone.
    const InterruptHold hold(&kRefreshNotice);
    // Takes the file's lock, reads the file and reserves room. All that can fail here fails before
    // the refresh token is spent. `hold` is declared earlier and so ends later, after the lock and
    // the unused save are gone.
    auto cf = cf_->PrepareChange(lockWait, kRoomForNewTokens);
    if (!cf) return std::unexpected(cf.error());
    // Say this process holds token A1 and another one stored A2 while we waited. The file then
    // shows A2, which is adopted and counts as success without a request; sending the older
    // refresh token again could fail, as it may be spent.
    if (cf->Current().AccessToken != refused) {
      cf->Adopt();
      return {};
    }
    // The last point at which stopping costs nothing: once the request below has gone out, the old
    // refresh token may be used up.
    if (PendingInterrupt() != 0) return Fail("refresh: interrupted before the token was sent");
    // The refresh token comes from the file as just read, not from the record in memory, which may
    // be older.
    auto tokens = refresh(cf->Current().RefreshToken);
    // Leaving here drops the prepared change: the lock is released and the file stays as it was.
    if (!tokens) return std::unexpected(tokens.error());
    // Commit reads the file once more, sets only the two tokens in it and writes it. If the write
    // fails, the caller gets the error, but the new pair is in memory and serves this run.
    return cf->Commit([&](CFConfigData& d) { StoreUAATokens(d, *tokens); });
  }

  Status RefreshIAMTokensOnce(const IAMRefresh& refresh) override {
    // The same steps as for the UAA pair, judged by the IAM token and carried out on two files.
    const std::string refused = IAMToken();
    const auto lockWait = RefreshLockWait(HTTPTimeout());
    const InterruptHold hold(&kRefreshNotice);
    // An IAM answer replaces the UAA pair too: both files are made ready
    // before the token is sent. Locks are taken VT first, then Cloud Foundry,
    // and nothing takes them the other way round, so two refreshes never wait
    // for each other in a circle.
    auto vt = vt_->PrepareChange(lockWait, kRoomForNewTokens);
    if (!vt) return std::unexpected(vt.error());
    auto cf = cf_->PrepareChange(lockWait, kRoomForNewTokens);
    // Leaving here also drops the prepared VT change and its lock; no token has been sent.
    if (!cf) return std::unexpected(cf.error());
    // The IAM token alone decides. A refresh elsewhere replaces both pairs, so both records are
    // taken over from their files.
    if (vt->Current().IAMToken != refused) {
      vt->Adopt();
      cf->Adopt();
      return {};
    }
    if (PendingInterrupt() != 0) return Fail("refresh: interrupted before the token was sent");
    auto tokens = refresh(vt->Current().IAMRefreshToken);
    if (!tokens) return std::unexpected(tokens.error());
    // The second Commit runs even when the first save has failed, so that the UAA pair is still
    // stored.
    const Status storedIAM = vt->Commit([&](VTConfigData& d) { StoreIAMTokens(d, tokens->IAM); });
    const Status storedUAA = cf->Commit([&](CFConfigData& d) { StoreUAATokens(d, tokens->UAA); });
    // The caller gets the IAM error if there is one, otherwise the UAA result. Each failed save
    // has already gone to the error callback, so with two failures the callback sees both and the
    // caller only the first.
    return storedIAM ? storedUAA : storedIAM;
  }

 private:
  std::unique_ptr<cfConfigRepository> cf_;
  std::unique_ptr<vtConfigRepository> vt_;
  // Used by CLIInfoEndpoint() while the VT file names no address of its own.
  std::string defaultCLIInfoURL_;
};

}  // namespace

// Uses the standard places of both files. The Cloud Foundry path comes first here and in the
// functions below, and two strings swapped by mistake would still compile.
std::unique_ptr<ReadWriter> NewCoreConfig(const HostSettings& settings, ErrorHandler errHandler) {
  return NewCoreConfigFromPath(CFConfigFilePath(), ConfigFilePath(), settings, std::move(errHandler));
}

std::unique_ptr<ReadWriter> NewCoreConfigFromPath(const std::string& cfConfigPath, const std::string& vtConfigPath,
                                                  const HostSettings& settings, ErrorHandler errHandler) {
  return NewCoreConfigFromPersistor(std::make_unique<DiskPersistor>(cfConfigPath),
                                    std::make_unique<DiskPersistor>(vtConfigPath), settings, std::move(errHandler));
}

// The common end of all three ways in: any Persistor will do, not just one on disk.
std::unique_ptr<ReadWriter> NewCoreConfigFromPersistor(std::unique_ptr<Persistor> cfPersistor,
                                                       std::unique_ptr<Persistor> vtPersistor,
                                                       const HostSettings& settings, ErrorHandler errHandler) {
  // Exists() has to be asked before the persistor is moved into the repository. The built-in
  // plugin repository is offered only when there is no file; an existing file speaks for itself,
  // even if it lists none. The record chosen here is also the starting point for each later fresh
  // read of the file.
  CFConfigData cfData =
      cfPersistor->Exists() ? CFConfigData() : CFConfigData::WithDefaultRepository(settings.cfCommunityRepoURL);
  // The handler is copied here and moved only into the second repository, since both report
  // through it.
  auto cf = std::make_unique<cfConfigRepository>(std::move(cfData), std::move(cfPersistor), errHandler);
  VTConfigData vtData = vtPersistor->Exists() ? VTConfigData() : VTConfigData::WithDefaultRepository(settings.pluginRepoURL);
  auto vt = std::make_unique<vtConfigRepository>(std::move(vtData), std::move(vtPersistor), std::move(errHandler));
  return std::make_unique<configRepository>(std::move(cf), std::move(vt), settings.cliInfoURL);
}

}  // namespace vantle::configuration
