# Fails unless a Windows program is free of what would make two builds of one commit differ: a time
# stamp in its header, or the path of a folder it was built in.
#   cmake -DPROGRAM=<file.exe> "-DFOLDERS=<folder;...>" -P CheckReproducible.cmake
cmake_minimum_required(VERSION 3.21)

# The reason on one line of its own, for people and for the tests that match it.
function(fail reason)
  message(NOTICE "${reason}")
  message(FATAL_ERROR "${PROGRAM} would differ between builds")
endfunction()

# The header: "MZ", at 0x3C the offset of "PE\0\0", then the machine (2 bytes), the number of
# sections (2 bytes) and the time stamp (4 bytes).
file(READ "${PROGRAM}" dos LIMIT 64 HEX)
if(NOT dos MATCHES "^4d5a")
  fail("${PROGRAM} is not a Windows program")
endif()
string(SUBSTRING "${dos}" 120 8 offset_le)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" offset_be "${offset_le}")
math(EXPR offset "0x${offset_be}")
file(READ "${PROGRAM}" pe OFFSET ${offset} LIMIT 12 HEX)
if(NOT pe MATCHES "^50450000")
  fail("${PROGRAM} has no PE header where its DOS header points")
endif()
string(SUBSTRING "${pe}" 16 8 stamp)
if(NOT stamp STREQUAL "00000000")
  fail("Stamped with a time: ${stamp} (little-endian)")
endif()

# The folders, as narrow text and as UTF-16, anywhere in the file. Bytes are kept apart by spaces
# so that a match cannot start in the middle of one.
file(READ "${PROGRAM}" content HEX)
string(REGEX REPLACE "(..)" " \\1" content "${content}")
foreach(folder IN LISTS FOLDERS)
  string(REGEX REPLACE "/$" "" folder "${folder}")
  string(HEX "${folder}" narrow)
  string(REGEX REPLACE "(..)" " \\1" narrow "${narrow}")
  string(REGEX REPLACE "( ..)" "\\1 00" wide "${narrow}")
  foreach(form IN ITEMS narrow wide)
    string(FIND "${content}" "${${form}}" at)
    if(at GREATER -1)
      fail("Holds a folder it was built in, as ${form} text: ${folder}")
    endif()
  endforeach()
endforeach()
message(STATUS "${PROGRAM}: no time stamp, no build folder")
