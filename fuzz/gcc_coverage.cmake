# Coverage instrumentation for a g++ fuzz build, included right after project()
# through -DCMAKE_PROJECT_INCLUDE=<this file> (scripts/fuzz.sh passes it), so that
# every library the harnesses link is instrumented. Not given in CMAKE_CXX_FLAGS:
# the compiler checks would then fail to link, as GCC's block callback exists
# only in the fuzz runtime.

# Included before the project's own CMakeLists.txt gets to it: the target below
# compiles through the cache too.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/CompilerCache.cmake)

# Programs that are not harnesses (the build's own tools) get callbacks that do
# nothing; harnesses get the bridge to libFuzzer instead (fuzz/CMakeLists.txt).
add_library(corvel_coverage_fallback STATIC ${CMAKE_CURRENT_LIST_DIR}/support/coverage_fallback.cpp)
target_compile_options(corvel_coverage_fallback PRIVATE -fno-sanitize-coverage=trace-pc,trace-cmp -fno-sanitize=all)
link_libraries(corvel_coverage_fallback)

add_compile_options(-O1 -fsanitize-coverage=trace-pc,trace-cmp
                    # GCC's -fsanitize=undefined leaves this check out; clang's has it.
                    -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow
                    # Once optimisation meets the sanitizers, GCC 12 warns falsely
                    # inside libstdc++'s <regex>; the usual builds keep the warning.
                    -Wno-maybe-uninitialized)
set(CORVEL_FUZZ_GCC_COVERAGE ON)
