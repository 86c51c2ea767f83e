# The same commit gives the same bytes, wherever and whenever it is built: no build folder and no
# time of building end up in Orbelin.exe or in its zip, so anyone can check a download against a
# build of their own (scripts/check-reproducible does it with two clones).

if(WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT MSVC)
  # Source and build folders appear in the program as the relative paths they are inside them
  # (the build folder is given last, so that it wins where it lies inside the source folder).
  # Only the Windows build (not clang-cl, which takes MSVC's options): the host build's debuggers
  # and sanitizers keep their full paths.
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
endif()

if(MINGW)
  # GNU ld stamps the time of linking into a Windows program's header; zero says "no time".
  add_link_options(LINKER:--no-insert-timestamp)
endif()

# The zip: CPack's own (libarchive) stores each file's owner and the builder's time zone, and lists
# the files in the order it finds them, so the package is written again, from the same staged
# files, by a small script with fixed times, owners and order. Its date is SOURCE_DATE_EPOCH when
# set, else the commit's date. Without Python the package is CPack's, as before, and says so.
find_package(Python3 COMPONENTS Interpreter QUIET)
find_package(Git QUIET)
if(Python3_Interpreter_FOUND)
  set(CPACK_ORBELIN_PYTHON "${Python3_EXECUTABLE}")
  set(CPACK_ORBELIN_GIT "${GIT_EXECUTABLE}")
  set(CPACK_ORBELIN_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(CPACK_ORBELIN_ZIP_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/reproducible_zip.py")
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/ReproducibleZip.cmake")
else()
  message(STATUS "Python 3 not found: the zip package is CPack's own and not reproducible")
endif()
