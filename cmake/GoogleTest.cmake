# GoogleTest: built from Debian's sources (the only way to get it for the cross compiler), or found
# as an installed package elsewhere (vcpkg or a system package with MSVC).
set(ORBELIN_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources to build")
if(EXISTS "${ORBELIN_GTEST_SOURCE_DIR}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory("${ORBELIN_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL)
  if(ORBELIN_SANITIZE AND NOT MSVC)
    foreach(t gtest gtest_main gmock gmock_main)
      target_compile_options(${t} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    endforeach()
  endif()
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# A test program of ours: warnings on, gtest_main linked, cases discovered when CTest runs (under
# Wine when cross-compiling, hence the generous time-outs), each case a CTest test with the given
# properties.
#   orbelin_add_test(target sources... [TIMEOUT seconds] [LABELS label...]
#                    [RESOURCE_LOCK lock...] [ENVIRONMENT NAME=value...])
# gtest_discover_tests hands its properties on flattened, so that a list (two labels, two
# variables) would fall apart: they are set on the discovered cases by a script of their own, which
# CTest reads after the cases are found.
function(orbelin_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "LABELS;RESOURCE_LOCK;ENVIRONMENT")
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock)
  orbelin_set_warnings(${target})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  set(properties "")
  foreach(property LABELS RESOURCE_LOCK ENVIRONMENT)
    if(ARG_${property})
      string(APPEND properties " ${property} [==[${ARG_${property}}]==]")
    endif()
  endforeach()
  if(properties)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
    file(GENERATE OUTPUT "${script}" CONTENT
         "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()
