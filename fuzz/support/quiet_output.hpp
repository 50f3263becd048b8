// Sends standard output nowhere: some code under test prints progress or error
// lines, which would only slow the fuzzer and bury its own report.
#pragma once

#include <iostream>
#include <streambuf>

namespace corvel::fuzz {

inline void SilenceStandardOutput() {
  struct Discard final : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  // Never destroyed: std::cout is flushed after every static object has gone.
  static Discard* const discard = new Discard;
  std::cout.rdbuf(discard);
}

}  // namespace corvel::fuzz
