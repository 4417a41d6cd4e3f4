# Fails when a source file includes a header of a layer above its own. Each folder of src/ is
# one layer and may include only the layers listed before it in QB6_LAYERS; the command line
# may use everything but the viewer. Included by the top-level CMakeLists.txt at configure
# time, and run by the test `layer_order` as
#   cmake -DSOURCE_DIR=<repo> "-DQB6_LAYERS=<layers>" -P CheckLayers.cmake
if(NOT SOURCE_DIR)
  set(SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
endif()
set(layers ${QB6_LAYERS})
set(cli_forbidden app)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src"
     "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(slips "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  list(FIND layers "${layer}" own)
  if(own EQUAL -1)
    string(APPEND slips "\n  src/${source}: folder '${layer}' is no known layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" used "${line}")
    list(FIND layers "${used}" index)
    if(index EQUAL -1)
      continue()  # a library's own folder, not one of ours
    endif()
    if(layer STREQUAL "cli")
      list(FIND cli_forbidden "${used}" forbidden)
      if(NOT forbidden EQUAL -1)
        string(APPEND slips "\n  src/${source}: includes ${used}/, which the command line must not use")
      endif()
    elseif(index GREATER own)
      string(APPEND slips "\n  src/${source}: ${layer}/ includes ${used}/, a layer above it")
    endif()
  endforeach()
endforeach()
if(slips)
  message(FATAL_ERROR "Layer order broken:${slips}")
endif()
