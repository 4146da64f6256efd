# orn_on_demand_libraries(VARIABLE NAME...)
# Makes the link options that load each named system library on the first call of one of its functions, rather than
# when the engine is loaded, and sets VARIABLE to them. The linker can defer only the calls that it finds in import
# libraries of the short form, so those are made once from the names in the toolchain's ordinary ones.
function(orn_on_demand_libraries variable)
  find_program(ORN_NM x86_64-w64-mingw32-nm REQUIRED)
  find_program(ORN_LIBRARIAN NAMES lld-link-19 lld-link REQUIRED)
  set(folder ${PROJECT_BINARY_DIR}/on_demand)
  file(MAKE_DIRECTORY ${folder})
  set(options)
  foreach(name IN LISTS ARGN)
    set(library ${folder}/lib${name}_on_demand.a)
    if(NOT EXISTS ${library})
      find_library(ORN_IMPORT_${name} ${name} REQUIRED)
      execute_process(COMMAND ${ORN_NM} -g --defined-only ${ORN_IMPORT_${name}}
                      OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
      list(TRANSFORM imports REPLACE "^I __imp_" "")
      list(REMOVE_DUPLICATES imports)
      list(JOIN imports "\n" exports)
      file(WRITE ${folder}/${name}.def "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
      execute_process(COMMAND ${ORN_LIBRARIAN} /lib /machine:x64 /def:${name}.def /out:lib${name}_on_demand.a
                      WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    list(APPEND options ${library} -Wl,--delayload=${name}.dll)
  endforeach()
  set(${variable} ${options} PARENT_SCOPE)
endfunction()
