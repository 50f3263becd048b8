// Do-nothing coverage callbacks for the programs of a g++ fuzz build that are
// not harnesses (the build's own tools): they are instrumented like everything
// else but have no fuzzer to report to. Weak, so that a harness's bridge wins.
extern "C" {

[[gnu::weak]] void __sanitizer_cov_trace_pc() {}
[[gnu::weak]] void __sanitizer_cov_trace_cmpf(float, float) {}
[[gnu::weak]] void __sanitizer_cov_trace_cmpd(double, double) {}

}  // extern "C"
