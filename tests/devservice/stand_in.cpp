/*
 * Runs the server inside the test process and talks to it over the loopback as a real client
 * would. The constructor turns the fixture text into a running server, and each request then opens
 * its own client, names the wanted service in the Host header and flattens the result into an
 * Answer. Requests share nothing but the server, so state carried from one to the next lives
 * there. A separate helper unpacks zip archives from memory for tests that look inside a download.
 */
#include "stand_in.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <stdexcept>

#include "fixture.hpp"
#include "support/test_paths.hpp"

namespace corvel::devservice::testing {
namespace {

// The header container is a multimap, so a name given twice in the list is sent twice.
httplib::Headers ToHeaders(const HeaderList& list, const std::string& host) {
  httplib::Headers headers;
  headers.emplace("Host", host);
  for (const auto& [name, value] : list) headers.emplace(name, value);
  return headers;
}

Answer ToAnswer(const httplib::Result& result) {
  // A transport failure leaves the default Answer, whose status 0 cannot be mistaken for an HTTP
  // status.
  if (!result) return {};
  return {result->status, result->body, result->get_header_value("Content-Type")};
}

// Any method other than GET and DELETE is sent as a POST, and those two ignore the body and its
// content type.
Answer SendWith(httplib::ClientImpl& client, const std::string& method, const std::string& target,
                const httplib::Headers& headers, const std::string& body, const std::string& contentType) {
  if (method == "GET") return ToAnswer(client.Get(target, headers));
  if (method == "DELETE") return ToAnswer(client.Delete(target, headers));
  return ToAnswer(client.Post(target, headers, body, contentType.empty() ? std::string("text/plain") : contentType));
}

}  // namespace

Json Answer::JsonBody() const {
  // A body that does not parse yields a default Json instead of an error, so a test should check
  // the status as well.
  auto parsed = ParseJson(body);
  return parsed ? *parsed : Json();
}

StandIn::StandIn(const std::string& fixtureJson, ServerSettings settings) {
  auto fixture = ParseFixture(fixtureJson, corvel::testing::SourcePath("examples").string());
  // Thrown because gtest's fatal assertions return from the function and cannot be used in a
  // constructor.
  if (!fixture) throw std::runtime_error(fixture.error().message);
  // Overrides the caller's port: with 0 the system picks a free one, which Port() reports.
  settings.port = 0;
  auto server = Server::Start(std::move(*fixture), settings);
  if (!server) throw std::runtime_error(server.error().message);
  server_ = std::move(*server);
}

Answer StandIn::Send(const std::string& method, const std::string& host, const std::string& target,
                     const HeaderList& headers, const std::string& body, const std::string& contentType) {
  httplib::ClientImpl client("127.0.0.1", Port());
  return SendWith(client, method, target, ToHeaders(headers, host + ":" + std::to_string(Port())), body, contentType);
}

Answer StandIn::Upload(const std::string& host, const std::string& target, const std::string& fileName,
                       const std::string& content, const HeaderList& headers) {
  httplib::ClientImpl client("127.0.0.1", Port());
  const httplib::MultipartFormDataItems items = {{"file", content, fileName, "application/octet-stream"}};
  return ToAnswer(client.Post(target, ToHeaders(headers, host + ":" + std::to_string(Port())), items));
}

Answer StandIn::SendTls(const std::string& method, const std::string& host, const std::string& target,
                        const HeaderList& headers, const std::string& body, const std::string& contentType) {
  httplib::SSLClient client("127.0.0.1", TlsPort());
  // The client connects by IP address to a listener whose test certificate no authority has
  // signed, so verification would end the handshake.
  client.enable_server_certificate_verification(false);
  return SendWith(client, method, target, ToHeaders(headers, host + ":" + std::to_string(TlsPort())), body,
                  contentType);
}

HeaderList Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

std::vector<std::pair<std::string, std::string>> UnzipEntries(const std::string& archive) {
  std::vector<std::pair<std::string, std::string>> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from the archive string, which
  // has to outlive the zip handle.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (zip == nullptr) {
    // A successful open takes over the source and zip_close releases it; after a failed open it
    // still has to be freed here.
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    ADD_FAILURE() << "not a readable zip archive";
    return entries;
  }
  // Entries keep the order of the archive's directory, and the SDK archive test relies on that
  // when it indexes them.
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string content(stat.size, '\0');
    if (zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0)) {
      if (stat.size > 0) zip_fread(file, content.data(), stat.size);
      zip_fclose(file);
    }
    entries.emplace_back(stat.name, std::move(content));
  }
  zip_close(zip);
  return entries;
}

}  // namespace corvel::devservice::testing
