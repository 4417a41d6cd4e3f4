# Runs the layer check on small source trees, each with one include, and compares its verdict.
# Run as: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P layer_check_cases.cmake
set(layers "base;files;render;app;cli")

# file in src/ | the include line | 1 when the check must refuse it
set(cases
  "base/a.h|#include \"render/x.h\"|1"
  "base/a.cpp|#include <render/x.h>|1"
  "base/a.cpp|#include \"../render/x.h\"|1"
  "base/deep/a.cpp|#  include \"../../render/x.h\"|1"
  "base/a.h.in|#include \"render/x.h\"|1"
  "base/a.inc|#include \"../app/x.h\"|1"
  "cli/a.cpp|#include \"app/x.h\"|1"
  "render/a.cpp|#include \"base/x.h\"|0"
  "render/sub/a.cpp|#include \"../x.h\"|0"
  "render/a.cpp|#include \"sub/x.h\"|0"
  "base/a.cpp|#include <QtGui/QImage>|0"
  "cli/a.cpp|#include \"render/x.h\"|0"
)

set(failures "")
set(number 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 include)
  list(GET fields 2 refused)
  math(EXPR number "${number} + 1")
  set(tree "${WORK}/case${number}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/src/${file}" "${include}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DQB6_LAYERS=${layers}" -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE message)
  if(refused AND result EQUAL 0)
    string(APPEND failures "\n  src/${file} with '${include}' passed")
  elseif(NOT refused AND NOT result EQUAL 0)
    string(APPEND failures "\n  src/${file} with '${include}' was refused:${message}")
  elseif(refused AND NOT message MATCHES "src/${file}")
    string(APPEND failures "\n  the refusal does not name src/${file}:${message}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "Layer check verdicts wrong:${failures}")
endif()
