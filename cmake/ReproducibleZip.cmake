# Run by CPack once it has made the zip (CPACK_POST_BUILD_SCRIPTS): writes the same zip again from
# the same staged files, the same bytes on every build of one commit. See Reproducible.cmake.

# The date every file in the zip carries: SOURCE_DATE_EPOCH if the builder sets it, else the
# commit's date, else (no git) the earliest date a zip can hold.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "" AND CPACK_ORBELIN_GIT)
  execute_process(COMMAND "${CPACK_ORBELIN_GIT}" -C "${CPACK_ORBELIN_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE git_failed)
  if(git_failed)
    set(epoch "")
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch 315532800)
endif()

set(top "${CPACK_PACKAGE_FILE_NAME}/")
if(DEFINED CPACK_INCLUDE_TOPLEVEL_DIRECTORY AND NOT CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
  set(top "")
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  execute_process(COMMAND "${CPACK_ORBELIN_PYTHON}" "${CPACK_ORBELIN_ZIP_SCRIPT}"
                          --root "${CPACK_TEMPORARY_DIRECTORY}" --prefix "${top}"
                          --epoch "${epoch}" --output "${package}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not write ${package} again with fixed times and order")
  endif()
  message(STATUS "Wrote ${package} with fixed times, owners and order (date ${epoch})")
endforeach()
