# The code is in layers, one folder each, and each may use only the layers below it:
#   core <- os <- json/scan <- json <- profiles <- export <- app, with os/win32 above os and
#   app/win32 on top.
# Every layer is a target whose include path holds its own folder's headers and nothing else, and
# a target sees another layer's headers only by linking it. An include against that direction then
# fails to compile ("No such file or directory") instead of passing quietly. A layer may keep some
# of its headers to itself: the layers above do not see them even when they link it.
#
# A layer's headers are reached through small forwarding headers in the build folder, one for
# each header of the folder itself (not its subfolders, which are layers of their own). They
# include the real header by its absolute path, so edits need no new configure and no symbolic
# links are needed, which a Windows developer may not be allowed to make. Each is marked as
# exporting what it forwards, so that tools which check that a file includes what it uses see
# the real header's names as included.

# orbelin_layer_view(<variable> <target> [INTERNAL]): sets variable to the folder of the layer's
# forwarding headers: the ones whatever links it sees or, with INTERNAL, the ones kept to itself.
function(orbelin_layer_view variable target)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "INTERNAL" "" "")
  set(view "${CMAKE_BINARY_DIR}/layers/${target}")
  if(ARG_INTERNAL)
    string(APPEND view "-internal")
  endif()
  set(${variable} "${view}" PARENT_SCOPE)
endfunction()

# orbelin_use_internal_headers(<consumer> <target>): lets consumer, a test, benchmark or fuzz
# target that looks inside the layer, include the layer's INTERNAL headers too.
function(orbelin_use_internal_headers consumer target)
  orbelin_layer_view(internal_view ${target} INTERNAL)
  target_include_directories(${consumer} PRIVATE "${internal_view}")
endfunction()

# orbelin_layer(<target> <folder> [INTERNAL <header>...]): gives target, and whatever links it,
# the folder's headers; the INTERNAL ones (names within the folder) only to target itself.
function(orbelin_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "INTERNAL")
  orbelin_layer_view(view ${target})
  orbelin_layer_view(internal_view ${target} INTERNAL)
  file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
  set(wanted "")
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    if(name IN_LIST ARG_INTERNAL)
      set(forward "${internal_view}/${folder}/${name}")
    else()
      set(forward "${view}/${folder}/${name}")
    endif()
    list(APPEND wanted "${forward}")
    # CONFIGURE writes only when the text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${forward}" CONTENT "#include \"${header}\"  // IWYU pragma: export\n")
  endforeach()
  # A header that is gone, or has moved between the two views, must not stay reachable through
  # its old forwarder.
  file(GLOB_RECURSE present "${view}/*.h" "${internal_view}/*.h")
  foreach(forward IN LISTS present)
    if(NOT forward IN_LIST wanted)
      file(REMOVE "${forward}")
    endif()
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${view}")
  else()
    target_include_directories(${target} PUBLIC "${view}")
    if(ARG_INTERNAL)
      target_include_directories(${target} PRIVATE "${internal_view}")
    endif()
  endif()
endfunction()
