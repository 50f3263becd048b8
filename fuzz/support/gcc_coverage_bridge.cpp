// Coverage feedback for harnesses built with g++: GCC's -fsanitize-coverage=trace-pc
// calls __sanitizer_cov_trace_pc at the start of every basic block, which the
// libFuzzer runtime no longer understands. This file turns those calls into
// edge counters that libFuzzer reads like clang's inline 8-bit counters.
// GCC's trace-cmp callbacks need no bridge: libFuzzer implements them itself.
//
// Compiled without coverage and without sanitizers: instrumenting the callback
// would call it from itself.
#include <cstddef>
#include <cstdint>

namespace {

// One counter per hashed edge. 2^18 keeps collisions rare for a program of
// corvel's size while the per-input scan of the counters stays cheap.
constexpr std::size_t kSlotBits = 18;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

alignas(64) std::uint8_t counters[kSlots];
// libFuzzer wants one (pc, flags) pair per counter. The "pc" is the slot number:
// it makes the reported "cov:" figure the count of distinct edges seen.
std::uintptr_t pcTable[2 * kSlots];

// The hashed block that ran last. Reset before every input so that an input's
// features do not depend on where the previous one ended.
std::uintptr_t previousBlock = 0;

}  // namespace

extern "C" {

void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
void __sanitizer_cov_pcs_init(const std::uintptr_t* start, const std::uintptr_t* stop);
int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// An edge is the pair (previous block, this block), as in AFL: the previous
// block is shifted so that A->B and B->A land in different slots.
void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  const std::uintptr_t block = (pc * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
  counters[(block ^ previousBlock) & (kSlots - 1)]++;
  previousBlock = block >> 1;
}

// Linked with -Wl,--wrap=LLVMFuzzerTestOneInput: libFuzzer calls this, which
// calls the harness.
int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  previousBlock = 0;
  return __real_LLVMFuzzerTestOneInput(data, size);
}

// GCC also traces floating-point comparisons; libFuzzer has no use for them.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}

}  // extern "C"

namespace {

// Runs before main, so libFuzzer finds the counters when it starts.
[[gnu::constructor]] void RegisterCounters() {
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    pcTable[2 * slot] = slot + 1;
    pcTable[2 * slot + 1] = 0;
  }
  __sanitizer_cov_8bit_counters_init(counters, counters + kSlots);
  __sanitizer_cov_pcs_init(pcTable, pcTable + 2 * kSlots);
}

}  // namespace
