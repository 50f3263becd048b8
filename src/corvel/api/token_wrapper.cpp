#include "corvel/api/token_wrapper.hpp"

#include <cstdint>
#include <mutex>
#include <utility>

#include "corvel/api/refresh_flight.hpp"
#include "hostlib/http/multipart.hpp"
#include "hostlib/http/url.hpp"

namespace corvel::api {

namespace {

using vantle::http::Request;

// Appends the key=value texts to `url`, the value percent-encoded.
std::string WithQuery(const std::string& url, const std::vector<std::string>& query) {
  std::string result = url;
  for (const auto& text : query) {
    const auto equals = text.find('=');
    const std::string_view key = std::string_view(text).substr(0, equals);
    const std::string_view value =
        equals == std::string::npos ? std::string_view() : std::string_view(text).substr(equals + 1);
    result += result.find('?') == std::string::npos ? '?' : '&';
    result += vantle::http::QueryEscape(key);
    result += '=';
    result += vantle::http::QueryEscape(value);
  }
  return result;
}

void SetExtraHeaders(Request& request, const ExtraHeaders& headers) {
  for (const auto& [name, value] : headers) vantle::http::SetHeader(request.headers, name, value);
}

void SetBody(Request& request, const RequestData& data) {
  switch (data.kind()) {
    case RequestData::Kind::None:
      break;
    case RequestData::Kind::Record:
      vantle::http::SetHeader(request.headers, "Content-Type", "application/json");
      request.body = std::string(data.content());
      break;
    case RequestData::Kind::Text:
      request.body = std::string(data.content());
      break;
  }
}

class RefreshingTokenWrapper final : public TokenWrapper {
 public:
  RefreshingTokenWrapper(vantle::http::Transport& transport, std::string token, RefreshFunc refreshFunc)
      : transport_(transport), token(std::move(token)), refreshFunc(std::move(refreshFunc)) {}

  RequestResult Send(ServiceRequest call) override {
    Request request;
    request.method = std::move(call.method);
    request.url = WithQuery(call.url, call.query);
    SetBody(request, call.data);
    SetExtraHeaders(request, call.headers);
    if (call.file) {
      auto form = vantle::http::BuildFileMultipart("file", call.file->Path, "application/octet-stream",
                                                   std::move(call.file->Content));
      vantle::http::SetHeader(request.headers, "Content-Type", form.contentType);
      request.body = std::move(form.body);
    }
    request.stopOnInterrupt = static_cast<bool>(call.sink);
    return SendWithToken(std::move(request), call.decoder, call.sink);
  }

 private:
  RequestResult SendWithToken(Request request, const ResponseDecoder& respStruct, const vantle::http::BodySink& sink) {
    auto [result, sentIn] = Attempt(request, CurrentToken(), sink);
    if (result.response && (result.response->status == 401 || result.response->status == 403)) {
      auto refreshed = TokenAfterRefusal(sentIn);
      if (!refreshed) return RefreshFailure(refreshed.error());
      result = Attempt(request, {std::move(*refreshed), sentIn}, sink).first;
    }
    // Only the answer handed back fills the caller's record.
    if (result.response && respStruct) {
      if (auto decoded = respStruct(result.body); !decoded) result.errors.push_back(decoded.error().message);
    }
    return result;
  }

  // A token together with the number of refreshes that had ended when it was taken.
  struct TokenInEpoch {
    std::string token;
    std::uint64_t epoch;
  };

  TokenInEpoch CurrentToken() {
    std::lock_guard lock(mutex_);
    return {token, refresh_.Ended()};
  }

  // The token to repeat a refused request with. Requests may be in flight on
  // several threads: the first one refused with a token refreshes it, and every
  // other one refused with the same token waits for that refresh and shares its
  // outcome, so that one expiry costs one refresh and no refresh token is spent
  // twice. A request sent after a refresh ended is answered by a new one.
  vantle::Result<std::string> TokenAfterRefusal(std::uint64_t sentIn) {
    std::unique_lock lock(mutex_);
    if (refresh_.Ended() == sentIn) {
      auto refreshed = refresh_.Join(lock, refreshFunc, [this](const std::string& fresh) { token = fresh; });
      if (!refreshed) return refreshed;
    } else if (refresh_.LastFailed()) {
      return refresh_.LastOutcome();
    }
    return token;
  }

  // A refresh that failed: the request gets no response. Why it failed stays
  // hidden, unless a limit ended it: that reason is new to the user and named.
  static RequestResult RefreshFailure(const vantle::Error& error) {
    RequestResult result;
    if (error.kind != vantle::ErrorKind::LimitReached) {
      result.errors.emplace_back(kTokenRefreshFailed);
    } else {
      result = NoResponse(error);
      result.errors.insert(result.errors.begin(), std::string(kTokenRefreshFailed));
    }
    result.refreshFailed = true;
    return result;
  }

  // One sending of `request` with `token`; the Authorization header is set last
  // so that no caller header can replace it.
  std::pair<RequestResult, std::uint64_t> Attempt(Request& request, TokenInEpoch token,
                                                  const vantle::http::BodySink& sink) {
    vantle::http::SetHeader(request.headers, "Authorization", std::move(token.token));
    auto sent = sink ? transport_.SendToSink(request, sink) : transport_.Send(request);
    if (!sent) return {NoResponse(sent.error()), token.epoch};
    // The body moves to the result rather than being copied.
    RequestResult result;
    result.body = std::move(sent->body);
    result.response = std::move(*sent);
    return {std::move(result), token.epoch};
  }

  vantle::http::Transport& transport_;
  std::mutex mutex_;  // guards the token and the refresh below
  std::string token;
  RefreshFlight refresh_;
  RefreshFunc refreshFunc;
};

}  // namespace

RequestResult NoResponse(const vantle::Error& error) {
  RequestResult result{std::nullopt, {}, {error.message}};
  result.limitReached = error.kind == vantle::ErrorKind::LimitReached;
  return result;
}

std::unique_ptr<TokenWrapper> NewTokenWrapper(vantle::http::Transport& transport, std::string token,
                                              RefreshFunc refreshFunc) {
  return std::make_unique<RefreshingTokenWrapper>(transport, std::move(token), std::move(refreshFunc));
}

struct SharedRefresh::State {
  std::mutex mutex;  // guards the fields below
  RefreshFunc refresh;
  RefreshFlight flight;
  std::uint64_t refreshes = 0;  // successful refreshes so far
  std::string token;            // what the last of them gave
};

SharedRefresh::SharedRefresh(RefreshFunc refresh) : state_(std::make_shared<State>()) {
  state_->refresh = std::move(refresh);
}

RefreshFunc SharedRefresh::ForClient() const {
  // How many refreshes the client's token has been through: a client behind
  // the others was refused with a token that is already replaced.
  auto seen = std::make_shared<std::uint64_t>(0);
  return [state = state_, seen]() -> vantle::Result<std::string> {
    std::unique_lock lock(state->mutex);
    if (*seen == state->refreshes) {
      // Clients refused while this refresh runs share its outcome, a failure
      // too: each trying again in turn would spend the same refresh token.
      auto refreshed = state->flight.Join(lock, state->refresh, [&state](const std::string& fresh) {
        state->token = fresh;
        ++state->refreshes;
      });
      if (!refreshed) return refreshed;
    }
    *seen = state->refreshes;
    return state->token;
  };
}

}  // namespace corvel::api
