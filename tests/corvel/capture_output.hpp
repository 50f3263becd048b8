// Captures what is written to a standard stream (std::cout, std::cerr) while
// the guard lives.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace corvel::testing {

class CaptureOutput {
 public:
  explicit CaptureOutput(std::ostream& stream = std::cout) : stream_(stream), old_(stream.rdbuf(buffer_.rdbuf())) {}
  ~CaptureOutput() { stream_.rdbuf(old_); }
  CaptureOutput(const CaptureOutput&) = delete;
  CaptureOutput& operator=(const CaptureOutput&) = delete;

  std::string str() const { return buffer_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream buffer_;
  std::streambuf* old_;
};

}  // namespace corvel::testing
