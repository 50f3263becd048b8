# Every target of the project compiles warning-free under these flags.
add_library(corvel_warnings INTERFACE)
target_compile_options(corvel_warnings INTERFACE -Wall -Wextra -Wpedantic)
