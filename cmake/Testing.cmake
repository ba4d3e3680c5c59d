# One GoogleTest executable per area, registered with CTest.
#   algokit_add_gtest(NAME name SOURCES ... [LIBRARIES ...] [DEFINITIONS ...] [LABEL label])
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/run_program.cpp)
target_include_directories(test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(test_support PUBLIC GTest::gtest)

add_library(scripted_rand STATIC ${PROJECT_SOURCE_DIR}/tests/support/scripted_rand.cpp)
target_include_directories(scripted_rand PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(scripted_rand PUBLIC ${CMAKE_DL_LIBS})

function(algokit_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE test_support GTest::gtest_main ${T_LIBRARIES})
  target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600
                       LABELS "${T_LABEL}")
endfunction()
