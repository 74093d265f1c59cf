# Run as a script (cmake -P) on every build: derives the build id from the
# sources that make the servers and the scanner, and writes it into a header
# only when it changed, so that an unchanged tree recompiles nothing.
#
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> -P write_build_id.cmake
#
# The id is a hash over the path and content of every file of those folders,
# so the x86 and the x64 tree of one checkout get the same id when they are
# built from the same sources, whichever is built first, without a file or a
# tool (git) they must share; any change to what a server or the scanner is
# built from gives another id. Texts that build nothing (*.md, docs/) are
# left out, so that editing them does not set the two trees apart.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "write_build_id.cmake needs SOURCE_DIR and OUTPUT")
endif()

set(_folders server probe toolkit crash badge resources host cmake)
set(_files "")
foreach(_folder IN LISTS _folders)
  file(GLOB_RECURSE _found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${_folder}/*")
  list(APPEND _files ${_found})
endforeach()
list(APPEND _files CMakeLists.txt)
list(FILTER _files EXCLUDE REGEX "(\\.md$|(^|/)docs/)")
list(SORT _files)

set(_manifest "")
foreach(_file IN LISTS _files)
  file(SHA256 "${SOURCE_DIR}/${_file}" _hash)
  string(APPEND _manifest "${_file} ${_hash}\n")
endforeach()
string(SHA256 _id "${_manifest}")
# 64 bits tell builds apart; the id is read by people in refusals
string(SUBSTRING "${_id}" 0 16 _id)

set(_text "// Written by cmake/write_build_id.cmake on every build; do not edit.\n")
string(APPEND _text "// The id of the sources this build was made from (the server's version\n")
string(APPEND _text "// resource carries it as \"HeliodrumBuildId\"; the scanner compares it).\n")
string(APPEND _text "#ifndef HELIODRUM_BUILD_ID_H\n#define HELIODRUM_BUILD_ID_H\n#define HELIODRUM_BUILD_ID \"${_id}\"\n#endif\n")
set(_old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUTPUT}" "${_text}")
endif()
