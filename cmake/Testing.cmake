# One GoogleTest executable per area, registered with CTest.
#   algokit_add_gtest(NAME name SOURCES ... [LIBRARIES ...] [DEFINITIONS ...] [LABEL label])
find_package(GTest REQUIRED)
include(GoogleTest)

function(algokit_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE test_runner GTest::gtest_main ${T_LIBRARIES})
  target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600
                       LABELS "${T_LABEL}")
endfunction()
