# slugrace_library(NAME [DEPS ...])
# A static library of the .cpp files in the calling folder (not its subfolders, which
# declare libraries of their own). A folder with no sources yet gives an INTERFACE library,
# so dependants can link it before it has code.
function(slugrace_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# slugrace_sublibraries(PREFIX)
# Adds every subfolder of the calling folder that has a CMakeLists.txt; each declares
# PREFIX_<subfolder>. Returns the list of those target names in PREFIX_SUBLIBRARIES.
macro(slugrace_sublibraries prefix)
  file(GLOB _lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(${prefix}_SUBLIBRARIES)
  foreach(_list ${_lists})
    get_filename_component(_dir ${_list} DIRECTORY)
    get_filename_component(_sub ${_dir} NAME)
    add_subdirectory(${_sub})
    list(APPEND ${prefix}_SUBLIBRARIES ${prefix}_${_sub})
  endforeach()
endmacro()

# slugrace_tests(NAME DIR [DEPS ...])
# One GoogleTest executable of the .cpp files in tests/DIR, registered with CTest.
function(slugrace_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SLUGRACE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SLUGRACE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # Saves and settings a test does not place itself go under the build tree, never into the
  # user's own game folder.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SLUGRACE_ASSETS_DIR=${PROJECT_SOURCE_DIR}/assets"
    ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-data/${name}")
endfunction()

# slugrace_bench(NAME SOURCE [DEPS ...])
function(slugrace_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
