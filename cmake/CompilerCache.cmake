# Every compile goes through ccache when it is installed, in every preset and in
# the fuzz build. The cache is the user's own (ccache's default folder), so a
# second clone of the same commit in another folder (CI's, a reviewer's) reuses
# what this one compiled:
#   CCACHE_BASEDIR     paths below the checkout are hashed relative to it;
#   CCACHE_NOHASHDIR   the working directory stays out of the hash of builds
#                      with debug information (their DW_AT_comp_dir then names
#                      the clone that compiled first, which only a debugger sees);
#   CCACHE_DEPEND      a miss compiles once, without a run of the preprocessor
#                      first: the dependencies come from the compiler's own
#                      depfile (-MD, which Ninja builds always ask for);
#   CCACHE_SLOPPINESS  include_file_mtime and include_file_ctime keep direct
#                      mode for headers the build has just written (the
#                      catalogues) and for a clone whose files are all seconds old.
# The cache's size bound is the user's setting; scripts/bootstrap.sh raises the
# default one to hold every preset.
option(CORVEL_CCACHE "Compile through ccache when it is installed" ON)
if(NOT CORVEL_CCACHE)
  return()
endif()
find_program(CORVEL_CCACHE_PROGRAM ccache)
if(NOT CORVEL_CCACHE_PROGRAM)
  return()
endif()

set(corvel_ccache_launcher
  ${CMAKE_COMMAND} -E env
  CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
  CCACHE_NOHASHDIR=1
  CCACHE_DEPEND=1
  CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
  ${CORVEL_CCACHE_PROGRAM})
foreach(lang C CXX)
  # A launcher the user chose on the command line or in a preset wins.
  if(NOT CMAKE_${lang}_COMPILER_LAUNCHER)
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${corvel_ccache_launcher})
  endif()
endforeach()
