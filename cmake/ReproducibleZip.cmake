# Run by CPack once it has made the zip (CPACK_POST_BUILD_SCRIPTS): writes the same zip again from
# the same staged files, the same bytes on every build of one commit. See Reproducible.cmake.

# The date every file in the zip carries is the commit's, as reproducible_zip.py works it out
# (SOURCE_DATE_EPOCH where the builder sets it).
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
                          --epoch-of "${CPACK_ORBELIN_SOURCE_DIR}" --git "${CPACK_ORBELIN_GIT}"
                          --output "${package}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not write ${package} again with fixed times and order")
  endif()
  message(STATUS "Wrote ${package} with fixed times, owners and order")
endforeach()
