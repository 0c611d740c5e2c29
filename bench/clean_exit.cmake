# Runs one benchmark program briefly in a temporary folder of its own and
# fails unless it exits 0 and leaves that folder empty.
#   cmake -DEXE=<program> -DFILTER=<regex> -DTMP=<folder> [-DSCALE_BILLS=N] -P clean_exit.cmake
file(REMOVE_RECURSE "${TMP}")
file(MAKE_DIRECTORY "${TMP}")
# Benchmark flags are read as the C locale writes numbers.
set(env LC_ALL=C TMPDIR=${TMP} TORVAN_BENCH_QUICK=1 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${TMP}-runtime)
if(SCALE_BILLS)
  list(APPEND env TORVAN_SCALE_BILLS=${SCALE_BILLS})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${env} "${EXE}" "--benchmark_filter=${FILTER}" --benchmark_min_time=0.000001
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${TMP}-runtime")
file(GLOB_RECURSE left LIST_DIRECTORIES true "${TMP}/*")
file(REMOVE_RECURSE "${TMP}")
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${EXE} ended with ${rc}\n${out}\n${err}")
endif()
if(out MATCHES "ERROR OCCURRED" OR err MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "${EXE} reported an error\n${out}\n${err}")
endif()
if(left)
  message(FATAL_ERROR "${EXE} left behind:\n${left}")
endif()
