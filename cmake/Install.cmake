# Installs the core for C++ programs:
#
#   cmake --install build --prefix /opt/tavin
#   # in the program's CMakeLists.txt:
#   find_package(tavin_ner REQUIRED)
#   target_link_libraries(app PRIVATE tavin::ner)
#
# The headers keep their paths under include/tavin_ner (#include
# "core/quantity/finder.h"); internal/ folders and test helpers (*testing.h,
# such as core/zh/peer_suite_testing.h) stay behind.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(tavin_core PROPERTIES EXPORT_NAME ner OUTPUT_NAME tavin_ner)
set_target_properties(tavin_moment PROPERTIES EXPORT_NAME moment OUTPUT_NAME tavin_ner_moment)
install(TARGETS tavin_core tavin_moment EXPORT tavin_ner_targets ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/core/" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/tavin_ner/core"
        FILES_MATCHING PATTERN "*.h"
        PATTERN "internal" EXCLUDE
        PATTERN "tests" EXCLUDE
        PATTERN "*testing.h" EXCLUDE)

# The quantity finder's word list, which programs read at start-up.
set(data_dir "${CMAKE_INSTALL_DATADIR}/tavin_ner")
install(FILES "${PROJECT_SOURCE_DIR}/python/tavin/nlp/ner/data/recognizer_word.json" DESTINATION "${data_dir}")

# The pkg-config libraries the core links (PkgConfig::RE2, ...) are found
# again by the package config, each by its lower-case module name.
get_target_property(core_links tavin_core INTERFACE_LINK_LIBRARIES)
set(pkg_config_dependencies "")
foreach(lib IN LISTS core_links)
  if(lib MATCHES "^PkgConfig::(.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" module)
    string(APPEND pkg_config_dependencies
           "if(NOT TARGET ${lib})\n  pkg_check_modules(${CMAKE_MATCH_1} REQUIRED IMPORTED_TARGET ${module})\nendif()\n")
  endif()
endforeach()

set(config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/tavin_ner")
install(EXPORT tavin_ner_targets NAMESPACE tavin:: DESTINATION "${config_dir}" FILE tavin_nerTargets.cmake)
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/tavin_nerConfig.cmake.in"
                              "${PROJECT_BINARY_DIR}/tavin_nerConfig.cmake" INSTALL_DESTINATION "${config_dir}"
                              PATH_VARS data_dir)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/tavin_nerConfigVersion.cmake" VERSION 0.1.0
                                 COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/tavin_nerConfig.cmake" "${PROJECT_BINARY_DIR}/tavin_nerConfigVersion.cmake"
        DESTINATION "${config_dir}")
