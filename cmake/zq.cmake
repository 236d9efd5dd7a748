# CMake functions shared by every target of the project.
include_guard(GLOBAL)

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

set(ZQ_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(ZQ_SANITIZE)
  # GCC's "undefined" leaves out the float checks; name them
  set(ZQ_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-divide-by-zero,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZQ_SANITIZER_FLAGS})
  # Line tables are all a sanitizer report needs; full debug info copied into every test,
  # benchmark and fuzz executable takes gigabytes of disk.
  add_compile_options(-g1)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${ZQ_SANITIZER_FLAGS})
endif()

if(ZQ_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ZQ_FUZZ_ENABLED ON)
  # a report ends the run, so a finding cannot scroll past and leave it looking clean
  set(ZQ_FUZZ_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(-fsanitize=fuzzer-no-link ${ZQ_FUZZ_SANITIZER_FLAGS} -fno-omit-frame-pointer)
  add_link_options(${ZQ_FUZZ_SANITIZER_FLAGS})
else()
  set(ZQ_FUZZ_ENABLED OFF)
endif()

# External packages every executable links (Debian's packages through pkg-config).
pkg_check_modules(ZQ_DEPS REQUIRED IMPORTED_TARGET
  glfw3 imgui libpng openal sndfile luajit libserialport python3-embed gl egl glesv2 x11)
set(ZQ_EXTERNAL_LIBS Threads::Threads PkgConfig::ZQ_DEPS ${CMAKE_DL_LIBS})

# The OpenGL 3.3 compatibility (core plus the fixed-function names) and OpenGL ES 3.0 loaders, generated
# at build time by Debian's glad (merged into one header, since two separate loaders define the same symbols).
set(ZQ_GLAD_DIR "${CMAKE_BINARY_DIR}/glad")
find_program(ZQ_GLAD_EXECUTABLE glad REQUIRED)
add_custom_command(
  OUTPUT "${ZQ_GLAD_DIR}/src/gl.c" "${ZQ_GLAD_DIR}/include/glad/gl.h"
  COMMAND "${ZQ_GLAD_EXECUTABLE}" --quiet --reproducible --merge --api "gl:compatibility=3.3,gles2=3.0"
          --out-path "${ZQ_GLAD_DIR}" c > /dev/null
  COMMENT "Generating the OpenGL loaders with glad"
  VERBATIM)
add_library(zq_glad OBJECT "${ZQ_GLAD_DIR}/src/gl.c")
target_include_directories(zq_glad PUBLIC "${ZQ_GLAD_DIR}/include")

# Dear ImGui's GLFW, OpenGL 3 and OpenGL 2 back-ends, from the sources libimgui-dev ships.
set(ZQ_IMGUI_BACKENDS_DIR "/usr/share/doc/libimgui-dev/examples/backends")
add_library(zq_imgui_backends OBJECT
  "${ZQ_IMGUI_BACKENDS_DIR}/imgui_impl_glfw.cpp"
  "${ZQ_IMGUI_BACKENDS_DIR}/imgui_impl_opengl3.cpp"
  "${ZQ_IMGUI_BACKENDS_DIR}/imgui_impl_opengl2.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/imgui_impl_opengl3_es.cpp")
target_include_directories(zq_imgui_backends PUBLIC /usr/include/imgui/backends)
# The ES build of the OpenGL 3 back-end includes that back-end's source and the glad loader.
target_include_directories(zq_imgui_backends PRIVATE "${ZQ_IMGUI_BACKENDS_DIR}" "${ZQ_GLAD_DIR}/include")
add_dependencies(zq_imgui_backends zq_glad)
target_link_libraries(zq_imgui_backends PUBLIC PkgConfig::ZQ_DEPS)
if(ZQ_SANITIZE)
  # The OpenGL 3 back-end's bundled loader fills its 54 entry points through a 53-slot
  # array view of the same union; harmless in practice, but a bounds report at start-up.
  target_compile_options(zq_imgui_backends PRIVATE -fno-sanitize=bounds)
endif()

set_property(GLOBAL PROPERTY ZQ_SUBSYSTEM_TARGETS zq_glad zq_imgui_backends)

# zq_target_name(<folder> <out>): "gfx/legacy" -> "zq_gfx_legacy".
function(zq_target_name folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "zq_${name}" PARENT_SCOPE)
endfunction()

# zq_add_subsystems(<folder>...): one OBJECT library per folder that holds sources.
# A folder gets its target when it gets its first source; application/main.cpp only
# goes into the simulator executable.
function(zq_add_subsystems)
  foreach(folder IN LISTS ARGN)
    file(GLOB sources CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.c")
    list(FILTER sources EXCLUDE REGEX "/application/main\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    zq_target_name("${folder}" target)
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${ZQ_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ZQ_EXTERNAL_LIBS} zq_glad zq_imgui_backends)
    set_property(GLOBAL APPEND PROPERTY ZQ_SUBSYSTEM_TARGETS ${target})
  endforeach()
endfunction()

# zq_link_engine(<target>): links every subsystem's objects and the external
# packages. Object files have no link order, so the subsystems' call cycles cost nothing.
function(zq_link_engine target)
  get_property(subsystems GLOBAL PROPERTY ZQ_SUBSYSTEM_TARGETS)
  foreach(sub IN LISTS subsystems)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${sub}>)
  endforeach()
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${ZQ_GLAD_DIR}/include"
    /usr/include/imgui/backends)
  target_compile_options(${target} PRIVATE ${ZQ_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ZQ_EXTERNAL_LIBS})
  # LuaJIT's ffi finds the script API's functions in the program's dynamic symbol table
  set(exports "${PROJECT_SOURCE_DIR}/scripting/script_api.exports")
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${exports}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${exports}")
endfunction()

# One variable each: a test property list cannot carry a second entry through test discovery
# (the UBSan defaults are compiled into the tests instead, tests/sanitizer_defaults.cpp).
set(ZQ_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1")
set(ZQ_GL_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
set(ZQ_GL_TEST_SUITES application resources gfx events driver ui vr scripting editor launcher)
# tests that send key presses to their own window
set(ZQ_SERIAL_TESTS_events "launcher_key.*")
set(ZQ_SERIAL_TESTS_input "keyboard_led_x11.*")
# tests that click their window through the display's one pointer
set(ZQ_SERIAL_TESTS_ui "timetabled_train_panels.*:demo_new_user_panels.*:map_view_run.*:map_windows_e2e.*")
set(ZQ_SERIAL_TESTS_editor "editor_e2e.*")
# the viewer cases read their windows back from the screen, where another test's window would cover them
set(ZQ_SERIAL_TESTS_scripting "screen_viewer_gl.*:python_viewer_e2e.*")

# zq_add_test_suite(<subsystem>): one GoogleTest executable of every source in
# tests/<subsystem>/; discovered when ctest runs, not at build time.
function(zq_add_test_suite subsystem)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target "test_${subsystem}")
  add_executable(${target} ${sources} "${PROJECT_SOURCE_DIR}/tests/sanitizer_defaults.cpp")
  zq_link_engine(${target})
  target_compile_definitions(${target} PRIVATE
    ZQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZQ_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}")
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET zq41)
    # tests that run the built simulator (the offline converters) find it here
    target_compile_definitions(${target} PRIVATE ZQ_PROGRAM_FILE="$<TARGET_FILE:zq41>")
    add_dependencies(${target} zq41)
  endif()
  set(environment ${ZQ_TEST_ENVIRONMENT})
  if(subsystem IN_LIST ZQ_GL_TEST_SUITES)
    # these suites load the GL driver, whose own allocations the leak checker would report
    set(environment ${ZQ_GL_TEST_ENVIRONMENT})
  endif()
  # scripts/test --whole runs each executable whole, from this list (zq_write_test_executables)
  set_property(GLOBAL APPEND PROPERTY ZQ_TEST_EXECUTABLES
    "$<TARGET_FILE:${target}>\t${CMAKE_CURRENT_BINARY_DIR}\t${environment}")
  if(DEFINED ZQ_SERIAL_TESTS_${subsystem})
    # these need the display to themselves: another test's window taking the focus releases
    # every key GLFW holds
    set(serial "${ZQ_SERIAL_TESTS_${subsystem}}")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "-${serial}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES ENVIRONMENT "${environment}")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${serial}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES ENVIRONMENT "${environment}" RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# zq_add_benchmark(<name> <sources>...): built in every build so that it keeps compiling.
function(zq_add_benchmark name)
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARGN})
  zq_link_engine(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
endfunction()

# zq_add_fuzz_target(<name> <source>): a libFuzzer binary under clang with ZQ_FUZZ,
# otherwise a replay of fuzz/corpus/<corpus>/ registered as a test.
function(zq_add_fuzz_target name source)
  set(corpus_name "${name}")
  string(REGEX REPLACE "^fuzz_" "" corpus_name "${name}")
  set(corpus "${PROJECT_SOURCE_DIR}/fuzz/corpus/${corpus_name}")
  add_executable(${name} ${source})
  zq_link_engine(${name})
  if(ZQ_FUZZ_ENABLED)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp")
    if(ZQ_TESTS)
      add_test(NAME ${name}_replay COMMAND ${name} "${corpus}")
      set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT "${ZQ_TEST_ENVIRONMENT}")
    endif()
  endif()
endfunction()

# zq_copy_shaders_beside(<target>): shaders/ copied into the target's folder as shaders/, kept up
# to date by the build; the renderer reads them there when the working directory has no shaders/.
function(zq_copy_shaders_beside target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/shaders/*")
  set(copies)
  foreach(file IN LISTS files)
    add_custom_command(OUTPUT "${folder}/${file}"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${PROJECT_SOURCE_DIR}/${file}" "${folder}/${file}"
      DEPENDS "${PROJECT_SOURCE_DIR}/${file}"
      VERBATIM)
    list(APPEND copies "${folder}/${file}")
  endforeach()
  add_custom_target(${target}_shaders DEPENDS ${copies})
  add_dependencies(${target} ${target}_shaders)
endfunction()

# zq_write_test_executables(): <build>/test_executables.txt, one line per test executable: its
# path, its working directory and its environment, separated by tabs, as ctest runs its cases.
function(zq_write_test_executables)
  get_property(lines GLOBAL PROPERTY ZQ_TEST_EXECUTABLES)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/test_executables.txt" CONTENT "${text}\n")
endfunction()
