/*
 * Turns the command line into Options, or into an error message for the first problem met.
 * ParseOptions reads the flags from left to right, checking numbers as they come, and leaves rules
 * that span several flags until all have been read. The TLS values wait in locals until then,
 * because the flags may come in any order.
 */
#include "options.hpp"

#include <charconv>

namespace corvel::devservice {
namespace {

vantle::Result<int> ParsePort(const std::string& flag, const std::string& text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "80x" parses as 80 and only the end
  // check rejects it. Zero is allowed, since it asks for a free port.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
    return vantle::Fail(flag + ": '" + text + "' is not a port number");
  }
  return value;
}

vantle::Result<int> ParseMilliseconds(const std::string& flag, const std::string& text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 600000) {
    return vantle::Fail(flag + ": '" + text + "' is not a number of milliseconds (0 to 600000)");
  }
  return value;
}

}  // namespace

std::string UsageText() {
  return "usage: corvel-devservice --fixture FILE [--port N] [--log FILE] [--latency MS]\n"
         "                         [--tls-cert CERT.pem --tls-key KEY.pem [--tls-port N]]\n"
         "\n"
         "A local stand-in for the developer service, the Cloud Foundry v2 API and the\n"
         "UAA and IAM token servers, listening on 127.0.0.1. With --port 0 it picks a\n"
         "free port. The first line on standard output is the HTTP port, the second the\n"
         "HTTPS port when a certificate is given. --latency delays every answer by MS\n"
         "milliseconds (default 0), as a network would. SIGINT or SIGTERM stops it.\n";
}

vantle::Result<Options> ParseOptions(const std::vector<std::string>& arguments, int defaultPort) {
  Options options;
  options.server.port = defaultPort;
  std::string certificate;
  std::string key;
  // -1 means --tls-port was not given, as 0 is a valid value. It is handed on unchanged in
  // TlsSettings when only the certificate and key are set.
  int tlsPort = -1;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string flag = arguments[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=' only, so "--log=a=b" names the file "a=b".
    if (const std::size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inlineValue = true;
    }
    // Help returns at once, without a fixture, but a bad argument before it still fails first.
    if (flag == "-h" || flag == "--help") {
      options.help = true;
      return options;
    }
    const bool known = flag == "--fixture" || flag == "--port" || flag == "--log" || flag == "--tls-cert" ||
                       flag == "--tls-key" || flag == "--tls-port" || flag == "--latency";
    // Runs before the value is taken, while i still points at the flag that the message quotes.
    if (!known) return vantle::Fail("unknown argument '" + arguments[i] + "'");
    if (!inlineValue) {
      if (i + 1 >= arguments.size()) return vantle::Fail(flag + " needs a value");
      // The next argument is taken as it stands and skipped by the loop.
      value = arguments[++i];
    }
    if (flag == "--fixture") {
      options.fixtureFile = value;
    } else if (flag == "--log") {
      options.server.logFile = value;
    } else if (flag == "--tls-cert") {
      certificate = value;
    } else if (flag == "--tls-key") {
      key = value;
    } else if (flag == "--latency") {
      auto latency = ParseMilliseconds(flag, value);
      if (!latency) return vantle::Fail(latency.error().message);
      options.server.latencyMs = *latency;
    } else {
      // Only --port and --tls-port get this far, because unknown flags were refused above.
      auto port = ParsePort(flag, value);
      if (!port) return vantle::Fail(port.error().message);
      (flag == "--port" ? options.server.port : tlsPort) = *port;
    }
  }
  if (options.fixtureFile.empty()) return vantle::Fail("--fixture is required");
  // The two emptiness tests differ exactly when one of the pair is missing.
  if (certificate.empty() != key.empty()) return vantle::Fail("--tls-cert and --tls-key go together");
  if (!certificate.empty()) {
    options.server.tls = TlsSettings{certificate, key, tlsPort};
  } else if (tlsPort >= 0) {
    return vantle::Fail("--tls-port needs --tls-cert and --tls-key");
  }
  return options;
}

}  // namespace corvel::devservice
