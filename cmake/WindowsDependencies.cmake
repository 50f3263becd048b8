# The libraries of the Windows build: static, built by scripts/windows_deps.sh
# from Debian's source packages into its cache folder, which the toolchain file
# puts first on CMake's search path. The targets carry the names the Linux
# build's package lookups give, so the rest of the build is the same for both.
if(NOT EXISTS "${CORVEL_WINDOWS_DEPS}/.built")
  message(FATAL_ERROR "The Windows libraries are not built in ${CORVEL_WINDOWS_DEPS}; "
                      "scripts/bootstrap.sh windows builds them.")
endif()
set(deps "${CORVEL_WINDOWS_DEPS}")

find_package(ZLIB REQUIRED)
find_package(CURL CONFIG REQUIRED)
find_package(libzip CONFIG REQUIRED)
find_package(Threads REQUIRED)

add_library(PkgConfig::YAML INTERFACE IMPORTED)
set_target_properties(PkgConfig::YAML PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps}/include"
  INTERFACE_COMPILE_DEFINITIONS YAML_DECLARE_STATIC
  INTERFACE_LINK_LIBRARIES "${deps}/lib/libyaml.a")

# libzip's own target brings zlib and its static definition.
add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
set_target_properties(PkgConfig::LIBZIP PROPERTIES INTERFACE_LINK_LIBRARIES libzip::zip)
get_target_property(LIBZIP_INCLUDE_DIRS libzip::zip INTERFACE_INCLUDE_DIRECTORIES)

# Header-only, copied from Debian's packages. The in-process test servers speak
# plain HTTP here: no OpenSSL in this build.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${deps}/include")
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${deps}/include"
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32")
