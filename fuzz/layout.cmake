# Needs the Qt layers: built where Qt is installed.
if(TARGET qb6_render)
  qb6_add_fuzzer(fuzz_layout SOURCES layout.cpp LIBS qb6_render qb6_document Qt6::Gui)
endif()
