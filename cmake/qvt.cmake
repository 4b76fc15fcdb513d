# qvt_library(NAME DEPS...): a static library from every .cpp of the calling folder but a
# main.cpp, which is a program's entry. Sources are globbed so that parallel work on one
# folder never edits a shared list.
function(qvt_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QVT_LIBRARIES ${name})
endfunction()

# qvt_test_suite(NAME DEPS...): one GoogleTest program from every .cpp of the calling
# folder, each test case registered so that it runs in its own process.
function(qvt_test_suite name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} qvt_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QVT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
