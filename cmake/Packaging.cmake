# Debian packages (scripts/package.sh): corvel, the plugin alone, and
# corvel-devservice, the stand-in with its example world and corvel-local.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "corvel")
set(CPACK_PACKAGE_CONTACT "corvel maintainers <corvel@vantle.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sdk plugin of the vantle command line: client SDKs from OpenAPI documents")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL corvel devservice)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CORVEL_PACKAGE_NAME corvel)
set(CPACK_DEBIAN_DEVSERVICE_PACKAGE_NAME corvel-devservice)
set(CPACK_DEBIAN_DEVSERVICE_DESCRIPTION "Local stand-in for the services corvel uses, with an example world and corvel-local")
# dpkg-shlibdeps finds the libraries the executables link; libcurl and libzip
# are opened at run time (declared only in the .note.dlopen note, which it does
# not read), so their packages are named here. corvel-local opens them too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CORVEL_DLOPEN_PACKAGES "libcurl4, libzip4")
set(CPACK_DEBIAN_CORVEL_PACKAGE_DEPENDS "${CORVEL_DLOPEN_PACKAGES}")
set(CPACK_DEBIAN_DEVSERVICE_PACKAGE_DEPENDS "${CORVEL_DLOPEN_PACKAGES}")
# A cross build is packaged for the architecture its toolchain file names, and
# dpkg-shlibdeps then reads that architecture's libraries and their packages
# (cpack runs it with DEB_HOST_ARCH set by cmake/CPackHostArchitecture.cmake).
if(CORVEL_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CORVEL_DEBIAN_ARCHITECTURE})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackHostArchitecture.cmake)
endif()
include(CPack)
