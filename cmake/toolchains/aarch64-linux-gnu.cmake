# Linux arm64, cross-built on Debian: the aarch64-linux-gnu compilers of
# crossbuild-essential-arm64 and the libraries of Debian's :arm64 packages,
# installed multiarch under /usr/lib/aarch64-linux-gnu (scripts/bootstrap.sh arm64).
# Programs of the build run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The libraries are found in the multiarch folders of the machine's own root,
# never in the x86-64 ones; build-time programs are the machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# The library root is / as well: the :arm64 packages hold the dynamic loader and
# every library the programs load, and programs that the tests start as child
# processes (handed to qemu by binfmt_misc) find the same ones there.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
# The Debian architecture of packages built from here (cmake/Packaging.cmake),
# and the binfmt_misc entry that runs the programs tests start (cmake/CrossTesting.cmake).
set(CORVEL_DEBIAN_ARCHITECTURE arm64)
set(CORVEL_BINFMT_NAME qemu-aarch64)
