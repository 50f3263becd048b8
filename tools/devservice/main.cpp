// corvel-devservice: serves a fixture as the developer service, Cloud Foundry
// and the token servers until SIGINT or SIGTERM.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "defaults.hpp"
#include "fixture.hpp"
#include "options.hpp"
#include "server.hpp"

int main(int argc, char** argv) {
  using namespace corvel::devservice;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto options = ParseOptions(arguments, kDefaultPort);
  if (!options) {
    std::cerr << "corvel-devservice: " << options.error().message << "\n\n" << UsageText();
    return 2;
  }
  if (options->help) {
    std::cout << UsageText() << std::flush;
    return 0;
  }
  auto fixture = LoadFixture(options->fixtureFile);
  if (!fixture) {
    std::cerr << "corvel-devservice: " << fixture.error().message << "\n";
    return 1;
  }

  // The listeners' threads inherit this mask, so the signals reach only sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);

  auto server = Server::Start(std::move(*fixture), options->server);
  if (!server) {
    std::cerr << "corvel-devservice: " << server.error().message << "\n";
    return 1;
  }
  std::cout << (*server)->Port() << std::endl;
  if ((*server)->TlsPort() != 0) std::cout << (*server)->TlsPort() << std::endl;
  std::cerr << "corvel-devservice: serving " << options->fixtureFile << " on http://127.0.0.1:" << (*server)->Port();
  if ((*server)->TlsPort() != 0) std::cerr << " and https://127.0.0.1:" << (*server)->TlsPort();
  std::cerr << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  (*server)->Stop();
  std::cerr << "corvel-devservice: stopped" << std::endl;
  return 0;
}
