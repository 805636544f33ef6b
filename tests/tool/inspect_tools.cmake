# Tests of `orvane index`, `check`, `repair` and `pack`: pytest modules that
# run the built program in real processes, each test in a fresh temporary
# directory. append_workload is the child killed part-way through appends.
add_executable(append_workload ${CMAKE_CURRENT_LIST_DIR}/append_workload.cpp)
target_link_libraries(append_workload PRIVATE orvane orvane_warnings)

foreach(module index_build_test check_test repair_test pack_test)
  add_test(NAME tool_${module}
           COMMAND /usr/bin/python3 -m pytest -q -p no:cacheprovider ${module}.py
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(tool_${module} PROPERTIES ENVIRONMENT
    "PYTHONDONTWRITEBYTECODE=1;ORVANE_TOOL=$<TARGET_FILE:orvane_tool>;ORVANE_APPEND_WORKLOAD=$<TARGET_FILE:append_workload>")
endforeach()
