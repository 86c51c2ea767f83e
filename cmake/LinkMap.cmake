# What a Windows program's link took from which archive: GNU ld's map, in the build folder, from
# which the notices of the libraries linked into it are written (cmake/third_party_notices.py). The
# program's bytes are the same with it or without it. Any directory may call it for any program.
#   orbelin_link_map(target)   sets the target's property ORBELIN_LINK_MAP to the map's path
function(orbelin_link_map target)
  if(NOT MINGW)
    return()
  endif()
  set(map "${CMAKE_BINARY_DIR}/link-maps/${target}.map")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/link-maps")
  target_link_options(${target} PRIVATE "-Wl,-Map=${map}")
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES "${map}")
  set_property(TARGET ${target} PROPERTY ORBELIN_LINK_MAP "${map}")
endfunction()
