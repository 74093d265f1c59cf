# What `cmake --install <tree> --prefix P` puts in P, for a host that links the
# host library instead of running the scanner:
#   bin/      ScanServer-<arch>.exe                              (component servers)
#             heliodrum-scan.exe                                 (component scanner)
#   lib/      heliodrum_host and the libraries it links          (component development)
#   bin/heliodrum_scan.dll, include/heliodrum_scan.h and, in lib/, its import
#             libraries (MinGW's libheliodrum_scan.dll.a, MSVC's heliodrum_scan.lib)
#             and heliodrum_scan.def: the C interface        (component development)
#   include/heliodrum/  host/**/*.h, toolkit/*.h, third_party/nlohmann
#   share/heliodrum/plugin-list.schema.json, scan-events.schema.json
#   lib/cmake/HeliodrumScan/  the package: find_package(HeliodrumScan) gives
#             Heliodrum::host and Heliodrum::scan (the DLL)
# One prefix holds one architecture's library and scanner; the other
# architecture's server joins it with `cmake --install <other tree> --prefix P
# --component servers`, which brings the server alone: the scanner of that
# tree would take the place of the prefix's own.
include(CMakePackageConfigHelpers)

set(HELIODRUM_INCLUDE_DESTINATION include/heliodrum)
set(HELIODRUM_PACKAGE_DESTINATION lib/cmake/HeliodrumScan)

install(TARGETS ScanServer-${HELIODRUM_ARCH} RUNTIME DESTINATION bin COMPONENT servers)
install(TARGETS heliodrum-scan RUNTIME DESTINATION bin COMPONENT scanner)

# The host library and every library of ours it links, found from its link
# list, so a library it comes to link later is exported with it instead of
# breaking the export.
set(_heliodrum_exported heliodrum_host)
set(_heliodrum_pending heliodrum_host)
while(_heliodrum_pending)
  list(POP_FRONT _heliodrum_pending _heliodrum_target)
  get_target_property(_heliodrum_links ${_heliodrum_target} LINK_LIBRARIES)
  foreach(_heliodrum_link IN LISTS _heliodrum_links)
    if(TARGET ${_heliodrum_link} AND NOT _heliodrum_link IN_LIST _heliodrum_exported)
      get_target_property(_heliodrum_imported ${_heliodrum_link} IMPORTED)
      if(NOT _heliodrum_imported)
        list(APPEND _heliodrum_exported ${_heliodrum_link})
        list(APPEND _heliodrum_pending ${_heliodrum_link})
      endif()
    endif()
  endforeach()
endwhile()
# The host's headers include toolkit headers; its library comes along so a
# host can use what they declare.
if(NOT heliodrum_toolkit IN_LIST _heliodrum_exported)
  list(APPEND _heliodrum_exported heliodrum_toolkit)
endif()
foreach(_heliodrum_target IN LISTS _heliodrum_exported)
  string(REGEX REPLACE "^heliodrum_" "" _heliodrum_name ${_heliodrum_target})
  set_target_properties(${_heliodrum_target} PROPERTIES EXPORT_NAME ${_heliodrum_name})
endforeach()

install(TARGETS ${_heliodrum_exported} EXPORT HeliodrumScanTargets
        ARCHIVE DESTINATION lib COMPONENT development
        INCLUDES DESTINATION ${HELIODRUM_INCLUDE_DESTINATION} ${HELIODRUM_INCLUDE_DESTINATION}/third_party)
# The C interface's DLL: its own architecture's, never the other tree's (so not
# in the servers component, which a second tree adds to a prefix).
set_target_properties(heliodrum_scan PROPERTIES EXPORT_NAME scan)
install(TARGETS heliodrum_scan EXPORT HeliodrumScanTargets
        RUNTIME DESTINATION bin COMPONENT development
        ARCHIVE DESTINATION lib COMPONENT development
        INCLUDES DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/host/c_api/heliodrum_scan.h DESTINATION include COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/host/c_api/heliodrum_scan.def DESTINATION lib COMPONENT development)
if(HELIODRUM_SCAN_MSVC_IMPORT_LIBRARY)
  install(FILES ${HELIODRUM_SCAN_MSVC_IMPORT_LIBRARY} DESTINATION lib COMPONENT development)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/ DESTINATION ${HELIODRUM_INCLUDE_DESTINATION}/host
        COMPONENT development FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/toolkit/ DESTINATION ${HELIODRUM_INCLUDE_DESTINATION}/toolkit
        COMPONENT development FILES_MATCHING PATTERN "*.h")
# the build's own copy, the one the host was compiled with
install(DIRECTORY ${CMAKE_BINARY_DIR}/third_party/nlohmann DESTINATION ${HELIODRUM_INCLUDE_DESTINATION}/third_party
        COMPONENT development)
# side by side: the events' schema refers to the list's by its file name
install(FILES ${PROJECT_SOURCE_DIR}/host/plugin-list.schema.json ${PROJECT_SOURCE_DIR}/host/scan-events.schema.json
        DESTINATION share/heliodrum COMPONENT development)

install(EXPORT HeliodrumScanTargets NAMESPACE Heliodrum:: DESTINATION ${HELIODRUM_PACKAGE_DESTINATION}
        COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/HeliodrumScanConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/HeliodrumScanConfig.cmake
                              INSTALL_DESTINATION ${HELIODRUM_PACKAGE_DESTINATION})
install(FILES ${CMAKE_BINARY_DIR}/HeliodrumScanConfig.cmake DESTINATION ${HELIODRUM_PACKAGE_DESTINATION}
        COMPONENT development)
