# Sources are compiled in batches of eight (a unity build): each pulls in
# heavy headers (Qt, Google Test, JSON, cpp-httplib), parsed once a batch.
# A file's names in the global namespace or in an anonymous one must
# therefore not clash with those of its batch; -DSCRIBORA_UNITY_BUILD=OFF
# compiles every source on its own.
option(SCRIBORA_UNITY_BUILD "Compile the sources in batches" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

function(scribora_batched name)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${SCRIBORA_UNITY_BUILD})
  if(SCRIBORA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch each source is an included file, and GCC then warns of every
    # class that holds or derives from a type of an anonymous namespace.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# scribora_library(NAME DIR DEPS...) makes one library target from every
# .cpp in the folder; an empty folder becomes an interface target so that the
# dependency graph stays the same while the folder fills up.
function(scribora_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    scribora_batched(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# Test sources are compiled in batches too, and unoptimised: most of their
# time is the compiler's, not the run's. The code under test keeps its flags.
set(SCRIBORA_TEST_COMPILE_OPTIONS -O0 CACHE STRING "Compile options of the test sources")

function(scribora_test_target name)
  scribora_batched(${name})
  target_compile_options(${name} PRIVATE ${SCRIBORA_TEST_COMPILE_OPTIONS})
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
