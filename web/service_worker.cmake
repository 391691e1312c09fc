# Writes SITE/sw.js from IN (web/sw.js): the list of the site's files (every
# regular file in SITE but the worker itself) and a version made from their
# names and contents, so that a change to any file makes a new worker.
#
#   cmake -DIN=web/sw.js -DSITE=build-web/site -P service_worker.cmake
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(SORT files)
set(listed "")
set(all "")
foreach(file ${files})
  if(file STREQUAL "sw.js" OR IS_DIRECTORY ${SITE}/${file} OR file MATCHES "^\\.")
    continue()
  endif()
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND all "${file} ${hash}\n")
  if(listed)
    string(APPEND listed ", ")
  endif()
  string(APPEND listed "'${file}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 ZELK_SITE_VERSION)
set(ZELK_SITE_FILES ${listed})
configure_file(${IN} ${SITE}/sw.js.part @ONLY)
file(RENAME ${SITE}/sw.js.part ${SITE}/sw.js)
