# Fails when a source file includes a header of a layer above its own. Each folder of src/ is
# one layer and may include only the layers listed before it in QB6_LAYERS; the command line
# may use everything but the viewer. Every file under src/ is read (headers, sources and
# templates such as .h.in alike), and an include counts whether it is written "render/x.h",
# <render/x.h> or relative to the including file ("../render/x.h"). Included by the top-level
# CMakeLists.txt at configure time, and run by the test `layer_order` as
#   cmake -DSOURCE_DIR=<repo> "-DQB6_LAYERS=<layers>" -P CheckLayers.cmake
if(NOT SOURCE_DIR)
  set(SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
endif()
set(layers ${QB6_LAYERS})
set(cli_forbidden app)
set(src "${SOURCE_DIR}/src")

file(GLOB_RECURSE sources RELATIVE "${src}" "${src}/*")
list(FILTER sources EXCLUDE REGEX "(^|/)CMakeLists\\.txt$|\\.md$")
set(slips "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  list(FIND layers "${layer}" own)
  if(own EQUAL -1)
    string(APPEND slips "\n  src/${source}: folder '${layer}' is no known layer")
    continue()
  endif()
  get_filename_component(source_folder "${src}/${source}" DIRECTORY)
  file(STRINGS "${src}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" path "${line}")
    if(path MATCHES "^\\.\\.?/")
      get_filename_component(target "${path}" ABSOLUTE BASE_DIR "${source_folder}")
      file(RELATIVE_PATH path "${src}" "${target}")
    endif()
    if(NOT path MATCHES "/")
      continue()  # a header beside the including file, or a library's own header
    endif()
    string(REGEX MATCH "^[^/]+" used "${path}")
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
