# Fails unless a Windows program imports from Windows' own DLLs only, so that Orbelin.exe runs on
# its own, with nothing of the compiler's beside it, and only from those that Windows loads from
# its own folder whatever lies beside the program. The DLLs a program imports are loaded before
# any of its code runs, so the program's own safeguard (app/win32/DllSearch.h) cannot cover them:
# a planted copy beside a downloaded program is never loaded only for the system's "known DLLs",
# for comctl32, which the program's manifest takes from the side-by-side store, for ntdll, which
# every process has before it starts, and for the API sets, which name no file.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> -P CheckImports.cmake
# or, to check this script itself on a saved listing:
#   cmake -DLISTING=<objdump -p output> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.21)

set(allowed
  kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll shcore.dll shlwapi.dll ole32.dll
  oleaut32.dll msvcrt.dll ntdll.dll comctl32.dll)

if(DEFINED LISTING)
  file(READ "${LISTING}" listing)
else()
  execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE failed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "objdump could not read ${PROGRAM}: ${error}")
  endif()
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${listing}")
if(NOT names)
  # A program that imports nothing at all is a listing we did not understand.
  message(FATAL_ERROR "No imported DLLs found in the listing")
endif()

set(foreign)
foreach(line IN LISTS names)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  message(STATUS "imports ${dll}")
  # The universal C run-time's API sets are Windows' own too.
  if(NOT dll IN_LIST allowed AND NOT dll MATCHES "^api-ms-win-[a-z0-9-]+\\.dll$")
    list(APPEND foreign "${dll}")
  endif()
endforeach()

if(foreign)
  message(FATAL_ERROR "Imports DLLs that are not Windows' own known DLLs: ${foreign}")
endif()
