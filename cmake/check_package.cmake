# cmake -DBUILD=FOLDER -P check_package.cmake: makes the zip of a build folder and checks that it holds what a user
# needs.
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD}/CPackConfig.cmake -B ${BUILD}/package
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cpack failed")
endif()
file(GLOB zip ${BUILD}/package/orn-*-win64.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
foreach(entry bin/ornengine.dll bin/orn.exe lib/libornengine.dll.a include/orn/orn.h include/orn/extender.h
              docs/reference/README.md examples/hello.qxt README.md)
  if(NOT listing MATCHES "/${entry}\n")
    message(FATAL_ERROR "The package lacks ${entry}")
  endif()
endforeach()
