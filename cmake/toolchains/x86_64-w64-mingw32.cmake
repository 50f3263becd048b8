# Windows x86-64, cross-built on Debian with MinGW-w64 in its posix thread model
# (std::thread and std::mutex need it), and the static libraries that
# scripts/windows_deps.sh builds from Debian's source packages into its cache
# folder (scripts/bootstrap.sh windows). Programs of the build run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{CORVEL_DEPS_CACHE})
  set(CORVEL_WINDOWS_DEPS "$ENV{CORVEL_DEPS_CACHE}/x86_64-w64-mingw32")
else()
  set(CORVEL_WINDOWS_DEPS "$ENV{HOME}/.cache/corvel/windows-deps/x86_64-w64-mingw32")
endif()
# Libraries and headers come from the dependency cache and MinGW's own root,
# never from the machine's Linux folders; build-time programs are the machine's.
set(CMAKE_FIND_ROOT_PATH "${CORVEL_WINDOWS_DEPS}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the build's own tools (the catalogue embedding) and the tests. A
# Windows program started by another under Wine is run by Wine too, so no
# binfmt_misc entry is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Every program is one file: MinGW's C and C++ runtimes and its threads are
# linked in, so corvel.exe needs no DLL beside it, and neither do the build's
# tools and tests that Wine runs from the build tree.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
