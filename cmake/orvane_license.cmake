# The project's licence, read from LICENSE at the root, the one place it is
# written: ORVANE_COPYRIGHT (its copyright line) and ORVANE_LICENSE (the
# licence's SPDX name, from its title) for the generated version header, and
# the Debian copyright file in the machine-readable format, made from the
# template cmake/debian_copyright.in with the licence's text. Both files are
# installed in the documentation directory (/usr/share/doc/orvane).
include(GNUInstallDirs)

set(ORVANE_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANE_LICENSE_FILE})
file(READ ${ORVANE_LICENSE_FILE} orvane_license_text)
if(NOT orvane_license_text MATCHES "^([^\n]+) License\n\n(Copyright \\(c\\) ([^\n]+))\n\n(.+)$")
  message(FATAL_ERROR "LICENSE does not begin with its title and a copyright line")
endif()
set(ORVANE_LICENSE ${CMAKE_MATCH_1})
set(ORVANE_COPYRIGHT ${CMAKE_MATCH_2})
set(ORVANE_COPYRIGHT_HOLDERS ${CMAKE_MATCH_3})

# The format's continuation lines: each line indented by one space, an empty
# line written as " .".
string(STRIP "${CMAKE_MATCH_4}" orvane_license_terms)
string(REPLACE "\n\n" "\n.\n" orvane_license_terms "${orvane_license_terms}")
string(REPLACE "\n" "\n " ORVANE_LICENSE_TERMS " ${orvane_license_terms}")

set(ORVANE_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian_copyright.in ${ORVANE_DEBIAN_COPYRIGHT} @ONLY)
install(FILES ${ORVANE_LICENSE_FILE} ${ORVANE_DEBIAN_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR})
