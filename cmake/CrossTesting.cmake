# Running a cross build's programs on this machine. The toolchain file names the
# emulator in CMAKE_CROSSCOMPILING_EMULATOR, and CMake puts it before every
# program of the build that runs while building (the catalogue embedding) or
# testing (add_test with a target, gtest_discover_tests). Programs that tests
# start as child processes reach the emulator another way: the toolchain file
# names the binfmt_misc entry that hands them to it (CORVEL_BINFMT_NAME).
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The toolchain file names no CMAKE_CROSSCOMPILING_EMULATOR: nothing could run "
                      "the programs built here, not even the build's own tools.")
endif()
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
find_program(CORVEL_EMULATOR_PROGRAM ${emulator})
if(NOT CORVEL_EMULATOR_PROGRAM)
  message(FATAL_ERROR "${emulator} is not installed; scripts/bootstrap.sh <preset> installs it.")
endif()

if(CORVEL_BINFMT_NAME AND NOT EXISTS /proc/sys/fs/binfmt_misc/${CORVEL_BINFMT_NAME})
  message(WARNING "binfmt_misc has no entry ${CORVEL_BINFMT_NAME}: the tests that start this build's "
                  "programs as child processes will fail to start them. scripts/bootstrap.sh <preset> "
                  "registers it.")
endif()
