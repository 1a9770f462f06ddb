# Splits the native build's resource folder in two: FIRST gets the files that LIST names (what
# the page needs before the game starts), REST every other file but the home-screen icons (the
# page shows those, the game never reads them). Both folders are made afresh, so a file dropped
# from the list or from the resources does not linger in a package. A list line that matches
# nothing stops the build: the menu would start without a file it needs.
#   cmake -DRESOURCES=<folder> -DLIST=<first_package.txt> -DFIRST=<folder> -DREST=<folder>
#         -P split_resources.cmake
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
file(STRINGS ${LIST} lines)
set(first "")
foreach(line ${lines})
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  file(GLOB matched LIST_DIRECTORIES false RELATIVE ${RESOURCES} "${RESOURCES}/${line}")
  if(NOT matched)
    message(FATAL_ERROR "${LIST}: '${line}' matches no file in ${RESOURCES}")
  endif()
  list(APPEND first ${matched})
endforeach()
list(REMOVE_DUPLICATES first)

file(GLOB_RECURSE all LIST_DIRECTORIES false RELATIVE ${RESOURCES} ${RESOURCES}/*)
file(REMOVE_RECURSE ${FIRST} ${REST})
file(MAKE_DIRECTORY ${FIRST} ${REST})
foreach(file ${all})
  # The generator's stamps and the icons belong to neither package.
  if(file MATCHES "^icons/" OR file MATCHES "(^|/)\\.")
    continue()
  endif()
  if(file IN_LIST first)
    set(to ${FIRST})
  else()
    set(to ${REST})
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  file(COPY "${RESOURCES}/${file}" DESTINATION "${to}/${folder}")
endforeach()
