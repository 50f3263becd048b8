// Properties a harness expects of every input. A broken one aborts, so libFuzzer
// keeps the input exactly as it keeps one that crashes.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace corvel::fuzz {

[[noreturn]] inline void PropertyBroken(const char* condition, const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n  (%s)\n", file, line, what, condition);
  std::abort();
}

}  // namespace corvel::fuzz

#define FUZZ_CHECK(condition, what) \
  ((condition) ? static_cast<void>(0) : ::corvel::fuzz::PropertyBroken(#condition, what, __FILE__, __LINE__))
