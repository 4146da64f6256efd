# Compiler and linker settings of the two build types.

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_CHECKED "-O1 -gline-tables-only -DORN_CHECKED -D_GLIBCXX_ASSERTIONS -D_FORTIFY_SOURCE=2 \
-fstack-protector-strong -fsanitize=undefined -fsanitize-trap=undefined -fno-sanitize=function")
foreach(kind EXE SHARED)
  set(CMAKE_${kind}_LINKER_FLAGS_CHECKED -fstack-protector-strong)
endforeach()

# What every target of the project's own is built with.
add_library(orn_options INTERFACE)
target_include_directories(orn_options INTERFACE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(orn_options INTERFACE NOMINMAX WINVER=0x0A00 _WIN32_WINNT=0x0A00)
target_compile_options(orn_options INTERFACE
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wshadow;-Wno-missing-field-initializers;-Werror>")

# Every program that loads the engine needs a deep stack.
set(ORN_HOST_STACK -Wl,--stack,16777216)

# Only those that a binary really calls end up among its imports.
set(ORN_SYSTEM_LIBRARIES
    advapi32 comctl32 comdlg32 crypt32 gdi32 mpr ole32 oleaut32 shell32 user32 uuid version winmm wtsapi32)
