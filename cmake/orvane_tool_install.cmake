# Installs the `orvane` program (target orvane_tool) with its manual page,
# which help2man writes from the program's --help texts after each build.
set(ORVANE_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/orvane.1)
add_custom_command(OUTPUT ${ORVANE_MAN_PAGE}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/orvane/make_man.sh $<TARGET_FILE:orvane_tool> ${ORVANE_MAN_PAGE}
  DEPENDS orvane_tool ${PROJECT_SOURCE_DIR}/tools/orvane/make_man.sh
  COMMENT "Writing the manual page of orvane")
add_custom_target(orvane_man ALL DEPENDS ${ORVANE_MAN_PAGE})
install(TARGETS orvane_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
