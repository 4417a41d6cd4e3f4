# Page rendering: first page of a report, the next report, a class into a PDF file, against
# LibreOffice converting the same document (when installed).
if(TARGET qb6_render)
  qb6_add_bench(bench_render SOURCES render.cpp LIBS qb6_render qb6_samplegen)
endif()
