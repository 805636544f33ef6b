# orvane_engine_part(NAME SOURCES sources... DEPENDS parts...): one engine
# folder as an object library that sees the public headers and, of the engine
# tree, its own folder and the folders of the parts it declares — nothing
# else. The view is a directory of links in the build tree (engine/<folder>
# for each), so that `#include "engine/table/..."` compiles in a part only
# when it declares orvane_table.
function(orvane_engine_part name)
  cmake_parse_arguments(PART "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} OBJECT ${PART_SOURCES})
  set(view ${PROJECT_BINARY_DIR}/engine-view/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view}/engine)
  foreach(part IN LISTS name PART_DEPENDS)
    string(REGEX REPLACE "^orvane_" "" folder ${part})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/engine/${folder} ${view}/engine/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include PRIVATE ${view})
  target_link_libraries(${name} PRIVATE orvane_warnings)
endfunction()
