# cmake -D ROOT=<dir> -P check.cmake
#
# The folders of ROOT/src stand in layers (README, "Source tree"), highest
# first; a file includes headers of its own folder and of the folders below
# it only. Every #include "folder/..." that names a higher folder, and every
# folder of src/ that has no place in the order, is an error.
set(layers app frame music archive scene render video platform)

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT}/src ${ROOT}/src/*)
set(problems "")
foreach(folder ${folders})
  if(IS_DIRECTORY ${ROOT}/src/${folder})
    list(FIND layers ${folder} rank)
    if(rank EQUAL -1)
      string(APPEND problems "src/${folder}: a folder without a place in the layers\n")
    endif()
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${ROOT}/src ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder ${file})
  list(FIND layers ${folder} rank)
  file(STRINGS ${ROOT}/src/${file} includes REGEX "^#include \"[a-z_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included ${line})
    list(FIND layers ${included} includedRank)
    if(includedRank GREATER_EQUAL 0 AND includedRank LESS rank)
      string(APPEND problems "src/${file}: ${line} runs up from ${folder} to ${included}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the order of the folders:\n${problems}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of ${ROOT}/src include only their own folder and those below it")
