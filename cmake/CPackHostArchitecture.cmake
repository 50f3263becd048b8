# Read by cpack before it packages a cross build: dpkg-shlibdeps, which cpack
# starts, takes the architecture of the libraries to look up from DEB_HOST_ARCH
# and would otherwise assume the machine's own.
set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
