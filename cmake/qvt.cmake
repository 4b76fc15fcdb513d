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
  qvt_test_program(${name} "${sources}" ${ARGN})
endfunction()

# qvt_test_program(NAME SOURCES DEPS...): the GoogleTest program of the sources (a list),
# each test case registered so that it runs in its own process.
function(qvt_test_program name sources)
  add_executable(${name} ${sources})
  # A test source is mostly GoogleTest's and the engine's headers: compiled eight at a
  # time, each header is read once for the eight.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QVT_TEST_UNITY_BATCH})
  # GCC's may-be-uninitialised guesses change with the optimisation level and are wrong
  # about the standard library's initialiser lists at -O1.
  target_compile_options(${name} PRIVATE ${QVT_TEST_OPTIMIZE} $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_libraries(${name} PRIVATE ${ARGN} qvt_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QVT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# qvt_in_one_process(NAME): the suite's program run once more as a whole, so that a test
# that passes only in a process of its own (behind a once-a-run switch, cache or report)
# fails. For the suites that run in a few seconds.
function(qvt_in_one_process name)
  add_test(NAME ${name}.InOneProcess COMMAND ${name})
  set_tests_properties(${name}.InOneProcess PROPERTIES ENVIRONMENT "QVT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# qvt_programs_under(DIR OUT): every executable target of DIR and the folders below it, so
# that one target can build a folder's programs and nothing else.
function(qvt_programs_under dir out)
  set(programs)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    qvt_programs_under(${folder} more)
    list(APPEND programs ${more})
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()
