# What `cmake --install` puts in place, and the Debian package `make package`
# builds from it: the public headers, the libraries, the CMake package
# (find_package(orvane CONFIG) -> orvane::orvane, orvane::orvane_shared), the
# pkg-config file and the programs; the licence files come from
# cmake/orvane_license.cmake.
include(CMakePackageConfigHelpers)

set(ORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvane)
set(orvane_installed orvane)
if(TARGET orvane_shared)
  list(APPEND orvane_installed orvane_shared)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ ${ORVANE_GENERATED_INCLUDE}/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")
install(TARGETS ${orvane_installed} EXPORT orvane_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT orvane_targets NAMESPACE orvane:: FILE orvane-targets.cmake
        DESTINATION ${ORVANE_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvane-config.cmake.in
  ${PROJECT_BINARY_DIR}/orvane-config.cmake INSTALL_DESTINATION ${ORVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orvane-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orvane-config.cmake
              ${PROJECT_BINARY_DIR}/orvane-config-version.cmake
        DESTINATION ${ORVANE_CMAKE_DIR})

# The .pc file finds its prefix from where it lies, so the same file serves a
# temporary prefix and the package's /usr.
file(RELATIVE_PATH ORVANE_PC_TO_PREFIX
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvane.pc.in ${PROJECT_BINARY_DIR}/orvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package: everything above under /usr; the libraries it needs at
# run time found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvane developers <orvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "dBASE-style tables, B-tree indexes and expressions: library, headers and tools")
# A Debian package's control file has no licence field: its licence is the
# copyright file in /usr/share/doc/orvane, installed with LICENSE.
set(CPACK_RESOURCE_FILE_LICENSE ${ORVANE_LICENSE_FILE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES OFF)
include(CPack)
