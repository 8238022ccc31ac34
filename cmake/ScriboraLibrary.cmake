# scribora_library(NAME DIR DEPS...) makes one library target from every
# .cpp in the folder; an empty folder becomes an interface target so that the
# dependency graph stays the same while the folder fills up.
function(scribora_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# Test sources are many and each pulls in heavy headers (Google Test, Qt,
# JSON, cpp-httplib), so they are compiled in batches of eight (a unity
# build) and unoptimised: that halves the build. The code under test keeps
# its own flags. A file's names in the global namespace or in an anonymous
# one must not clash with those of its batch.
set(SCRIBORA_TEST_COMPILE_OPTIONS -O0 CACHE STRING "Compile options of the test sources")
option(SCRIBORA_TEST_UNITY_BUILD "Compile the test sources in batches" ON)

function(scribora_test_target name)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${SCRIBORA_TEST_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE ${SCRIBORA_TEST_COMPILE_OPTIONS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch each source is an included file, and GCC then warns of every
    # fixture in an anonymous namespace that a test derives from.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# scribora_test(NAME DEPS...) makes one test executable from every .cpp in the
# folder and registers each test case with ctest.
function(scribora_test name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  scribora_test_target(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} scribora_test_main scribora_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;EGL_PLATFORM=surfaceless;SCRIBORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};SCRIBORA_BUILD_DIR=${PROJECT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
