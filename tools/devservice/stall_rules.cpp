/*
 * Serve asks Take for a matching rule, then lets the service answer at once, holds the request, or
 * swaps the finished body for a provider that withholds or paces it. Held requests sleep in
 * WaitForRelease until Clear or Close raises the release counter. The counter is noted under the
 * same lock as the match, so a release that falls between matching and waiting is not missed.
 */
#include "stall_rules.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "host_router.hpp"
#include "route_overrides.hpp"

namespace corvel::devservice {

void StallRules::Add(StallRule rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
  // Parallel to `rules_`: both must grow and be cleared together.
  used_.push_back(0);
}

void StallRules::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
  used_.clear();
  ++releases_;
  released_.notify_all();
}

void StallRules::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  ++releases_;
  released_.notify_all();
}

std::optional<StallRules::Match> StallRules::Take(const httplib::Request& request) {
  const std::string_view service = ServiceName(ClassifyHost(request.get_header_value("Host")).kind);
  std::lock_guard lock(mutex_);
  // After Close the rules are still stored but match nothing, so late requests are answered
  // normally.
  if (closed_) return std::nullopt;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const StallRule& rule = rules_[i];
    if (!rule.method.empty() && rule.method != request.method) continue;
    if (!rule.service.empty() && rule.service != service) continue;
    if (!PathPatternMatches(rule.pathPattern, request.path)) continue;
    // A rule that is used up is passed over, and a later one may still match.
    if (rule.times && used_[i] >= *rule.times) continue;
    ++used_[i];
    return Match{rule, releases_};
  }
  return std::nullopt;
}

bool StallRules::WaitForRelease(std::uint64_t since, std::optional<std::chrono::milliseconds> limit) {
  std::unique_lock lock(mutex_);
  const auto released = [&] { return releases_ != since; };
  if (!limit) {
    released_.wait(lock, released);
    return true;
  }
  // False means the time ran out without a release, which is Trickle's cue to send the next piece.
  return released_.wait_for(lock, *limit, released);
}

void StallRules::Serve(const httplib::Request& request, httplib::Response& response,
                       const std::function<void()>& answer) {
  const std::optional<Match> match = Take(request);
  if (!match) {
    answer();
    return;
  }
  const StallRule& rule = match->rule;
  const std::uint64_t since = match->releasesBefore;
  if (rule.kind == StallKind::NoAnswer) {
    WaitForRelease(since, std::nullopt);
    response.status = 503;
    return;
  }
  answer();
  // The content providers set the type again; one field of it is enough.
  const std::string contentType = response.get_header_value("Content-Type");
  response.headers.erase("Content-Type");
  if (rule.kind == StallKind::HeadersOnly) {
    response.body.clear();
    // Headers go out before the provider is first asked for the body; it
    // gives none, and ends the connection once released.
    response.set_chunked_content_provider(contentType, [this, since](std::size_t, httplib::DataSink&) {
      WaitForRelease(since, std::nullopt);
      return false;
    });
    return;
  }
  const auto body = std::make_shared<std::string>(std::move(response.body));
  response.body.clear();
  const std::size_t pieces = std::max<std::size_t>(rule.pieces, 1);
  // Rounded up, so there may be fewer pieces than asked for: 25 bytes in 10 pieces makes 3 bytes a
  // piece, eight of those and a last one of 1. The outer minimum keeps the size at 1 for an empty
  // body.
  const std::size_t piece = std::max<std::size_t>((body->size() + pieces - 1) / pieces, 1);
  const std::chrono::milliseconds every = rule.every;
  response.set_content_provider(
      body->size(), contentType,
      [this, since, body, piece, every](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // A pause before every piece but the first; released, the body stops short.
        if (offset > 0 && WaitForRelease(since, every)) return false;
        return sink.write(body->data() + offset, std::min(piece, length));
      });
}

}  // namespace corvel::devservice
