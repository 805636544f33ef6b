# orvane_engine_part(NAME sources... DEPENDS parts...): one engine folder as an
# object library that sees the public header and the engine tree.
function(orvane_engine_part name)
  cmake_parse_arguments(PART "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${PART_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE orvane_warnings)
  foreach(dep IN LISTS PART_DEPENDS)
    target_link_libraries(${name} PUBLIC ${dep})
  endforeach()
endfunction()
