# Debian packages (scripts/package.sh): corvel, the plugin alone, and
# corvel-devservice, the stand-in with its example world and corvel-local.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "corvel")
set(CPACK_PACKAGE_CONTACT "corvel maintainers <corvel@vantle.example>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL corvel devservice)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CORVEL_PACKAGE_NAME corvel)
set(CPACK_DEBIAN_DEVSERVICE_PACKAGE_NAME corvel-devservice)
# Each description is its synopsis line and the extended text (packaging/*.description).
file(READ ${PROJECT_SOURCE_DIR}/packaging/corvel.description CPACK_DEBIAN_CORVEL_DESCRIPTION)
file(READ ${PROJECT_SOURCE_DIR}/packaging/corvel-devservice.description CPACK_DEBIAN_DEVSERVICE_DESCRIPTION)
# Both packages are built from one source, whose changelog they carry.
set(CPACK_DEBIAN_DEVSERVICE_PACKAGE_SOURCE corvel)
# Directories as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# dpkg-shlibdeps finds the libraries the executables link; libcurl and libzip
# are opened at run time (declared only in the .note.dlopen note, which it does
# not read), so their packages are named here. corvel-local opens them too.
# libcurl 7.85 is the first with CURLOPT_PROTOCOLS_STR, which the transport sets.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CORVEL_DLOPEN_PACKAGES "libcurl4 (>= 7.85), libzip4")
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

# What Debian asks of a package beside its programs: the copyright file, the
# changelog and a manual page for each program, the last two compressed with
# gzip -9n (no name or time stamp, so that every build makes the same bytes).
set(CORVEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CORVEL_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
# The changelog's first entry names the version being packaged.
file(STRINGS ${CORVEL_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^corvel \\(([^)]+)\\) " OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its first entry is not of version ${PROJECT_VERSION}: ${changelog_head}")
endif()
# The manual pages show the version (and the stand-in's port) they document.
set(compressed)
foreach(page corvel corvel-local corvel-devservice)
  configure_file(${CORVEL_PACKAGING_DIR}/${page}.1 ${CORVEL_PACKAGING_OUT}/${page}.1 @ONLY)
endforeach()
foreach(source ${CORVEL_PACKAGING_DIR}/changelog ${CORVEL_PACKAGING_OUT}/corvel.1 ${CORVEL_PACKAGING_OUT}/corvel-local.1
               ${CORVEL_PACKAGING_OUT}/corvel-devservice.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CORVEL_PACKAGING_OUT}/${name}.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${CORVEL_PACKAGING_OUT}/${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND compressed ${CORVEL_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(corvel_package_files ALL DEPENDS ${compressed})

foreach(component corvel devservice)
  string(TOUPPER ${component} upper)
  install(FILES ${CORVEL_PACKAGING_DIR}/copyright ${CORVEL_PACKAGING_OUT}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()
install(FILES ${CORVEL_PACKAGING_OUT}/corvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT corvel)
install(FILES ${CORVEL_PACKAGING_OUT}/corvel-local.1.gz ${CORVEL_PACKAGING_OUT}/corvel-devservice.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT devservice)
