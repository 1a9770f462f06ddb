# Writes SITE/service-worker.js from the template TEMPLATE, with the cache named after a hash of
# every file the site serves: any change to the game, its resources or the page makes a new
# cache, so a phone never mixes files of two builds. Run after the site's files are in place:
#   cmake -DSITE=<folder> -DTEMPLATE=<service_worker.js.in> -P write_service_worker.cmake
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(hashes "")
set(PELMORA_SITE_FILES "'./'")
foreach(file ${files})
  if(IS_DIRECTORY ${SITE}/${file})
    continue()
  endif()
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND PELMORA_SITE_FILES ", './${file}'")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 PELMORA_BUILD_ID)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
