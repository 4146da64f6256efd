# What a Windows user gets: `cpack` in a build folder makes orn-VERSION-win64.zip of it.
install(TARGETS ornengine RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(TARGETS orn RUNTIME DESTINATION bin)
install(DIRECTORY include/orn DESTINATION include)
install(DIRECTORY docs/ DESTINATION docs)
install(DIRECTORY examples/ DESTINATION examples)
install(FILES README.md DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME orn-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
