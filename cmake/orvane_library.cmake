# The library `orvane`, made of the object libraries named in
# ORVANE_LIBRARY_PARTS: static by default, shared with BUILD_SHARED_LIBS=ON.
# With ORVANE_SHARED (on by default) a static build makes the shared library
# too, as target `orvane_shared`, so that one build serves C++ programs that
# link statically and the languages that load the library at run time.
#
# The shared library exports the public calls and the public extensions only;
# the linker version script cmake/orvane.map says which names those are.
option(ORVANE_SHARED "Build the shared library beside the static one" ON)

set(ORVANE_GENERATED_INCLUDE ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvane_version.h.in
               ${ORVANE_GENERATED_INCLUDE}/orvane_version.h @ONLY)

set(orvane_objects "")
foreach(part IN LISTS ORVANE_LIBRARY_PARTS)
  set_target_properties(${part} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${part} PUBLIC ${ORVANE_GENERATED_INCLUDE})
  list(APPEND orvane_objects $<TARGET_OBJECTS:${part}>)
endforeach()

# orvane_library_target(NAME TYPE): one library of every part's objects, with
# the public headers of the source tree or of the installed package.
function(orvane_library_target name type)
  add_library(${name} ${type} ${orvane_objects})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${ORVANE_GENERATED_INCLUDE}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME orvane)
  get_target_property(built_type ${name} TYPE)
  if(built_type STREQUAL "SHARED_LIBRARY")
    set(map ${PROJECT_SOURCE_DIR}/cmake/orvane.map)
    set_target_properties(${name} PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} LINK_DEPENDS ${map})
    target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
  endif()
endfunction()

include(GNUInstallDirs)
orvane_library_target(orvane "")
add_library(orvane::orvane ALIAS orvane)
get_target_property(orvane_type orvane TYPE)
if(orvane_type STREQUAL "SHARED_LIBRARY")
  set(ORVANE_SHARED_TARGET orvane)
elseif(ORVANE_SHARED)
  orvane_library_target(orvane_shared SHARED)
  add_library(orvane::orvane_shared ALIAS orvane_shared)
  set(ORVANE_SHARED_TARGET orvane_shared)
endif()
