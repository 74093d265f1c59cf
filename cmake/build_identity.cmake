# What tells one build of the servers and the scanner from another: the
# version number, and the build id that cmake/write_build_id.cmake derives
# from the sources on every build. The scanner compiles the id in
# (heliodrum_build_id.h); every executable and DLL of ours carries it in its
# version resource as "HeliodrumBuildId", where the scanner reads a server's
# before it starts it (host/servers/server_identity.h).
#
# Included by every folder that uses it: the variables are set in each, the
# id's target made once.

# The version hosts see in the files' properties and in heliodrum_scan_version.
set(HELIODRUM_VERSION_MAJOR 1)
set(HELIODRUM_VERSION_MINOR 0)
set(HELIODRUM_VERSION_PATCH 0)
set(HELIODRUM_VERSION "${HELIODRUM_VERSION_MAJOR}.${HELIODRUM_VERSION_MINOR}.${HELIODRUM_VERSION_PATCH}")

set(HELIODRUM_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(HELIODRUM_BUILD_ID_HEADER ${HELIODRUM_GENERATED_DIR}/heliodrum_build_id.h)
set(_heliodrum_write_build_id ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DOUTPUT=${HELIODRUM_BUILD_ID_HEADER} -P ${CMAKE_CURRENT_LIST_DIR}/write_build_id.cmake)
if(NOT TARGET heliodrum_build_id)
  # once now, so the header exists before the first build
  file(MAKE_DIRECTORY ${HELIODRUM_GENERATED_DIR})
  execute_process(COMMAND ${_heliodrum_write_build_id} RESULT_VARIABLE _heliodrum_result)
  if(NOT _heliodrum_result EQUAL 0)
    message(FATAL_ERROR "the build id could not be written")
  endif()
  # and on every build (a custom target is always out of date): sources
  # edited since the configuration give a new id
  add_custom_target(heliodrum_build_id
    COMMAND ${_heliodrum_write_build_id}
    BYPRODUCTS ${HELIODRUM_BUILD_ID_HEADER}
    COMMENT "Checking the build id"
    VERBATIM)
endif()

# Compiles the id into a target's sources: they include "heliodrum_build_id.h".
function(heliodrum_use_build_id target)
  add_dependencies(${target} heliodrum_build_id)
  target_include_directories(${target} PRIVATE ${HELIODRUM_GENERATED_DIR})
endfunction()

# Gives an executable or DLL of ours its version resource, with the build id;
# a scan server's also says the architecture of the plug-ins it scans.
#   heliodrum_version_resource(<target> "<file description>" [SERVER <arch>])
function(heliodrum_version_resource target description)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "" "SERVER" "")
  set(HELIODRUM_SERVER_VALUE "")
  if(_arg_SERVER)
    set(HELIODRUM_SERVER_VALUE "      VALUE \"HeliodrumServer\", \"${_arg_SERVER}\"")
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    set(HELIODRUM_FILE_TYPE VFT_DLL)
  else()
    set(HELIODRUM_FILE_TYPE VFT_APP)
  endif()
  set(HELIODRUM_FILE_DESCRIPTION "${description}")
  set(HELIODRUM_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(_rc ${HELIODRUM_GENERATED_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in ${_rc}.in @ONLY)
  # the file name is known only at generation time
  file(GENERATE OUTPUT ${_rc} INPUT ${_rc}.in)
  target_sources(${target} PRIVATE ${_rc})
  # the resource compiler's include dependencies are not scanned everywhere
  set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS ${HELIODRUM_BUILD_ID_HEADER} GENERATED TRUE)
  heliodrum_use_build_id(${target})
endfunction()
