# Common compile options for every project target: qb6_target_options(<target>).
function(qb6_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(QB6_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(QB6_SANITIZE OR QB6_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QB6_FUZZ)
  # Coverage instrumentation for all project code; the fuzz targets add the libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
