# Writes OUT: the scripts IN (a list), joined in their order into one and
# without their comments and spaces, as Emscripten's own JavaScript printer
# (MINIFIER, run by NODE) parses and prints it.
#
#   cmake -DNODE=node -DMINIFIER=.../acorn-optimizer.js "-DIN=a.js;b.js" -DOUT=site/b.js -P minify_script.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${IN} OUTPUT_FILE ${OUT}.whole.js RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${NODE} ${MINIFIER} ${OUT}.whole.js minifyWhitespace OUTPUT_FILE ${OUT}.part
    RESULT_VARIABLE failed)
endif()
file(REMOVE ${OUT}.whole.js)
if(failed)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "${IN} could not be joined and minified: ${failed}")
endif()
file(RENAME ${OUT}.part ${OUT})
