# Build conventions shared by every module.
#
# Windows builds (x86_64 tested under Wine, i686 shipped) stage a complete program folder in
#   ${LATHE_STAGE_DIR}           Lathe.exe, every DLL, the C++ runtime, data
#   ${LATHE_STAGE_DIR}/sysdlls   the panel plug-ins
# Test programs go to ${CMAKE_BINARY_DIR}/tests and find the program folder's DLLs through
# WINEPATH (tools/wine-run). A native Linux build compiles only the portable parsers and their tests.

set(LATHE_STAGE_DIR "${CMAKE_BINARY_DIR}/Lathe")
set(LATHE_TEST_DIR "${CMAKE_BINARY_DIR}/tests")
set(LATHE_PLUGIN_DIR "${LATHE_STAGE_DIR}/sysdlls")
file(MAKE_DIRECTORY "${LATHE_STAGE_DIR}" "${LATHE_PLUGIN_DIR}" "${LATHE_TEST_DIR}")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${LATHE_STAGE_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${LATHE_STAGE_DIR}")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

if(WIN32)
  enable_language(RC)
  set(LATHE_WINDOWS ON)
  # Both builds run: the i686 one under 32-bit Wine, which runs through qemu's user-mode
  # emulation here (tools/setup.sh). Its test bed reads the prefix's architecture from this file.
  set(LATHE_CAN_RUN ON)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(LATHE_WINEARCH win64)
  else()
    set(LATHE_WINEARCH win32)
  endif()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/winearch" CONTENT "${LATHE_WINEARCH}\n")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/wine-run;${CMAKE_BINARY_DIR};${LATHE_STAGE_DIR}")
  add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  # windres reads our UTF-8 .rc files (they say #pragma code_page(65001)).
  set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
else()
  set(LATHE_WINDOWS OFF)
  set(LATHE_CAN_RUN ON)
endif()

set(LATHE_WARNINGS -Wall -Wextra)
if(LATHE_WERROR)
  list(APPEND LATHE_WARNINGS -Werror)
endif()

# The program folder ships optimised modules without debug information. Each module's debug
# information goes to ${LATHE_DEBUG_DIR} under the same relative path plus ".debug", and the module
# names that file (.gnu_debuglink): point the debugger there (gdb: set debug-file-directory, or
# copy the .debug files beside the modules). Test programs, outside the folder, keep theirs.
set(LATHE_DEBUG_DIR "${CMAKE_BINARY_DIR}/Lathe-debug")

# Warnings for our own targets only (third-party code keeps its own flags); shipped modules get
# their debug information split off after each link.
function(lathe_target_defaults target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${LATHE_WARNINGS}>)
  get_target_property(_type ${target} TYPE)
  if(LATHE_WINDOWS AND CMAKE_OBJCOPY AND _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DFILE=$<TARGET_FILE:${target}>
              -DSTAGE=${LATHE_STAGE_DIR} -DDEBUG_DIR=${LATHE_DEBUG_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/SplitDebug.cmake
      VERBATIM)
  endif()
endfunction()

# Stage the C++ runtime DLLs beside the executables so every module shares one heap.
if(LATHE_WINDOWS)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_gcc_dll libgcc_s_seh-1.dll)
  else()
    set(_gcc_dll libgcc_s_dw2-1.dll)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_gcc_dll}
                  OUTPUT_VARIABLE _gcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                  OUTPUT_VARIABLE _pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
  foreach(f IN ITEMS "${_stdcxx}" "${_gcc}" "${_pthread}")
    if(NOT IS_ABSOLUTE "${f}" OR NOT EXISTS "${f}")
      # The compiler names a bare file when it does not know it; look in the sysroot.
      get_filename_component(_n "${f}" NAME)
      find_file(_rt_${_n} ${_n} PATHS /usr/${LATHE_TRIPLE}/lib /usr/lib/gcc/${LATHE_TRIPLE}/12-posix NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
      set(f "${_rt_${_n}}")
    endif()
    if(NOT EXISTS "${f}")
      message(FATAL_ERROR "C++ runtime DLL not found: ${f}")
    endif()
    # Shipped like our own modules: without debug information, which goes to LATHE_DEBUG_DIR.
    get_filename_component(_n "${f}" NAME)
    if(NOT EXISTS "${LATHE_STAGE_DIR}/${_n}" OR "${f}" IS_NEWER_THAN "${LATHE_STAGE_DIR}/${_n}")
      file(COPY "${f}" DESTINATION "${LATHE_STAGE_DIR}")
      execute_process(COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DFILE=${LATHE_STAGE_DIR}/${_n}
                              -DSTAGE=${LATHE_STAGE_DIR} -DDEBUG_DIR=${LATHE_DEBUG_DIR}
                              -P ${CMAKE_SOURCE_DIR}/cmake/SplitDebug.cmake
                      RESULT_VARIABLE _split)
      if(NOT _split EQUAL 0)
        message(FATAL_ERROR "could not split the debug information of ${_n}")
      endif()
    endif()
  endforeach()
endif()

# Precompiled headers (Windows builds): the framework's headers, which take most of a source's
# compile time, parsed once for all modules (the framework's own header, reused by every module
# that includes it: one is about 130 MB and 15 s of a core to make), instead of once per source.
# Named by full path, so that a target reusing another's header needs no include path of its own
# for it. No module's own definitions are seen by the framework's headers, so the header is valid
# for all of them (-Winvalid-pch would say otherwise).
set(LATHE_PCH_HEADERS
  "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/platform/afx/include/afx.h>"
  "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>" "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>" "$<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>")
function(lathe_afx_pch target)
  if(NOT LATHE_WINDOWS)
    return()
  endif()
  if(target STREQUAL "afx")
    target_precompile_headers(afx PRIVATE ${LATHE_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM afx)
  endif()
endfunction()

# Unity builds (LATHE_UNITY, on in CI): a module's sources compiled a few at a time as one unit,
# so the precompiled header is loaded once per unit instead of once per source (loading it costs a
# source about as much as compiling it). A developer's build keeps one unit per source, which
# also proves every source includes what it uses.
option(LATHE_UNITY "Compile the larger modules as unity builds" OFF)
function(lathe_unity target)
  if(LATHE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# The test programs share one precompiled header with GoogleTest besides (they compile with the
# flags GoogleTest gives them, which the other targets' headers do not match). So every Windows
# test program sees <windows.h> first, the portable ones too: their names must not be among its
# macros (near, far, IN, OUT, ...).
if(LATHE_WINDOWS)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/lathe_test_pch.cpp" CONTENT "// the test programs' precompiled header\n")
  add_library(lathe_test_pch OBJECT "${CMAKE_BINARY_DIR}/lathe_test_pch.cpp")
  target_compile_options(lathe_test_pch PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${LATHE_WARNINGS}>)
  target_link_libraries(lathe_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(lathe_test_pch PRIVATE ${LATHE_PCH_HEADERS}
    "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
endif()

# A test program: GoogleTest, placed with the tests, run by CTest (under Wine for Windows builds).
#   lathe_add_test(name SOURCES ... [LIBS ...] [NO_MAIN] [WINDOWS_ONLY] [GUI] [ARGS ...] [TIMEOUT s])
# One CTest test per program: a Wine process per test case would cost more than the tests.
function(lathe_add_test name)
  cmake_parse_arguments(T "NO_MAIN;WINDOWS_ONLY;NATIVE_ONLY;GUI" "TIMEOUT" "SOURCES;LIBS;ARGS;RESOURCES" ${ARGN})
  if(T_WINDOWS_ONLY AND NOT LATHE_WINDOWS)
    return()
  endif()
  if(T_NATIVE_ONLY AND LATHE_WINDOWS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES} ${T_RESOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${LATHE_TEST_DIR}")
  lathe_target_defaults(${name})
  if(T_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    LATHE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LATHE_STAGE_DIR="${LATHE_STAGE_DIR}")
  if(LATHE_WINDOWS)
    target_precompile_headers(${name} REUSE_FROM lathe_test_pch)
  endif()
  if(NOT LATHE_CAN_RUN)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  lathe_test_on_bed(${name})
  lathe_i686_test(${name})
endfunction()

# One Windows program at a time on a test bed's display: its top-level windows are unmanaged, and
# Wine hands the X focus to each one it activates, so programs side by side would take focus,
# capture and open menus from each other (and cover each other's pixels). So a Windows test has a
# bed to itself (tools/winebed.sh: a display, a prefix and a wineserver), handed out by CTest as
# one slot of the "displays" resource; ./test.sh starts several beds and runs that many tests at a
# time. Without a resource file (a plain `ctest`) every test runs on bed 0.
#   lathe_test_on_bed(name [LONG])  LONG: a test of minutes (a road), started before the short ones
#                                   so that the run does not end waiting on it alone.
function(lathe_test_on_bed name)
  if(LATHE_WINDOWS AND TEST ${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS displays:1)
    if("LONG" IN_LIST ARGN)
      set_tests_properties(${name} PROPERTIES COST 1000)
    endif()
  endif()
endfunction()

# A test that starts Lathe.exe: minutes long, on a bed of its own like every window test. Each runs
# the program from a folder of its own (the program's single instance is one per wineserver, so
# one per bed).
function(lathe_test_starts_lathe name)
  lathe_test_on_bed(${name} LONG)
endfunction()

# A test that starts Lathe_test.exe in the test program folder (testprogram/, shared by these
# tests): they take turns with each other for its config.ini and programs.
function(lathe_test_in_testprogram name)
  lathe_test_starts_lathe(${name})
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK lathe_testprogram)
  endif()
endfunction()

# Fails the build when a plug-in DLL does not export the seventeen entry points by their plain
# names (checked with objdump -p on every architecture, so i686 decoration is caught here).
function(lathe_check_plugin_exports target)
  if(LATHE_WINDOWS AND CMAKE_OBJDUMP)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:${target}>
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckPluginExports.cmake
      VERBATIM)
  endif()
endfunction()

# A replaced class is replaced whole: a shared source the plug-in replaces needs the plug-in's own
# source and, where the shared class has a header, the plug-in's own header (the plug-in's folder
# comes first on its include path); a header of the plug-in that shadows a shared one needs the
# shared source replaced too. Otherwise one half of the pair would describe another class.
function(lathe_check_plugin_pairs name shared sources replaces)
  set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE _own_headers RELATIVE ${_dir} CONFIGURE_DEPENDS ${_dir}/*.h)
  set(_own_header_names)
  foreach(h IN LISTS _own_headers)
    if(NOT h MATCHES "^tests/")
      get_filename_component(_n ${h} NAME)
      list(APPEND _own_header_names ${_n})
    endif()
  endforeach()
  set(_own_source_names)
  foreach(src IN LISTS sources)
    get_filename_component(_n ${src} NAME)
    list(APPEND _own_source_names ${_n})
  endforeach()
  set(_replaced)
  foreach(r IN LISTS replaces)
    set(_src ${CMAKE_SOURCE_DIR}/panel/${r})
    if(NOT _src IN_LIST shared)
      message(FATAL_ERROR "${name} replaces ${r}, which is no shared panel source")
    endif()
    list(APPEND _replaced ${_src})
    get_filename_component(_stem ${r} NAME_WE)
    get_filename_component(_sdir ${_src} DIRECTORY)
    if(NOT "${_stem}.cpp" IN_LIST _own_source_names)
      message(FATAL_ERROR "${name} replaces ${r} but lists no ${_stem}.cpp of its own")
    endif()
    if(EXISTS ${_sdir}/${_stem}.h AND NOT "${_stem}.h" IN_LIST _own_header_names)
      message(FATAL_ERROR "${name} replaces ${r} but has no ${_stem}.h of its own beside it")
    endif()
  endforeach()
  foreach(src IN LISTS shared)
    get_filename_component(_stem ${src} NAME_WE)
    get_filename_component(_sdir ${src} DIRECTORY)
    if("${_stem}.h" IN_LIST _own_header_names AND EXISTS ${_sdir}/${_stem}.h AND NOT src IN_LIST _replaced)
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/panel ${src})
      message(FATAL_ERROR "${name} has its own ${_stem}.h but does not replace ${_rel}: list it under REPLACES")
    endif()
  endforeach()
endfunction()

# A panel plug-in. Where plug-in code lives, and what each DLL is built from:
#   panel/contract/   SysPlugin.h: the seventeen exports and the records host and plug-ins share
#   panel/widgets/    the widget library      }
#   panel/core/       panel core and look     } shared: compiled once per architecture (object
#   panel/pages/      the screen pages        } libraries in panel/CMakeLists.txt), linked in
#   plugins/<name>/   the plug-in's own classes, its .def file (plain export names) and resources
# A name ending in "_test" is the plug-in's test form, staged beside the tests: the inspection
# export and the other test seams (LATHE_PANEL_TEST), linked with the shared objects that have them.
# A plug-in replaces a shared class by a same-named class of its own, header and source as a
# pair in plugins/<name>/, and lists the shared source it replaces under REPLACES; such a plug-in
# compiles its own copy of the rest of the shared code.
#   lathe_add_plugin(name SOURCES ... [RESOURCES x.rc] [REPLACES widgets/Foo.cpp ...])
function(lathe_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;RESOURCES;REPLACES" ${ARGN})
  set(P_PROBE OFF)
  set(_dir "${LATHE_PLUGIN_DIR}")
  if(name MATCHES "_test$")
    set(P_PROBE ON)
    set(_dir "${LATHE_TEST_DIR}")
  endif()
  set(_shared ${PANEL_WIDGET_SOURCES} ${PANEL_CORE_SOURCES} ${PANEL_PAGE_SOURCES})
  lathe_check_plugin_pairs(${name} "${_shared}" "${P_SOURCES}" "${P_REPLACES}")
  if(P_REPLACES)
    foreach(r IN LISTS P_REPLACES)
      list(REMOVE_ITEM _shared ${CMAKE_SOURCE_DIR}/panel/${r})
    endforeach()
    add_library(${name} SHARED ${P_SOURCES} ${_shared} ${P_RESOURCES})
    target_include_directories(${name} PRIVATE ${PANEL_INCLUDE_DIRS})
    target_link_libraries(${name} PRIVATE afx controllor)
    if(TARGET panel_model)
      target_link_libraries(${name} PRIVATE panel_model)
    endif()
    if(P_PROBE)
      target_compile_definitions(${name} PRIVATE LATHE_PANEL_TEST)
    endif()
  else()
    add_library(${name} SHARED ${P_SOURCES} ${P_RESOURCES})
    if(P_PROBE)
      target_link_libraries(${name} PRIVATE panel_widgets_obj panel_core_probe)
    else()
      target_link_libraries(${name} PRIVATE panel_widgets panel_core)
    endif()
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY "${_dir}")
  # The plug-in's folder first: its own headers come before the shared ones.
  target_include_directories(${name} BEFORE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  lathe_afx_pch(${name})
  lathe_unity(${name})
  lathe_target_defaults(${name})
  lathe_check_plugin_exports(${name})
endfunction()

# The i686 phase: what only the 32-bit form can get wrong (calling conventions of exports and
# callbacks, record layout, long and pointer sizes, x87 against SSE arithmetic, stack use), within
# about ten minutes of emulated running. The i686 build labels these tests "i686" and ./test.sh
# runs that label alone there; "test:filter" runs only the cases a GoogleTest filter names
# ("test:-case": all but that one).
set(LATHE_I686_TESTS
  # the platform under 32-bit Wine
  smoke_runtime smoke_window smoke_d3d9 smoke_gdiplus smoke_dialog smoke_serial smoke_monitors smoke_testbed
  # each DLL's exports and contract, every staged plug-in as the host loads it
  numtext_test options_tests kpz_tests rigdex_catalogue_test rigdex_assembly_test plugin_contract_test
  "engine_reset_tests:*DoublePrecision*"
  # the controller core's DLL; the NC core's cases but its dense reference sweep (two minutes
  # emulated, plain arithmetic that the other stock cases cover)
  controllor_dll_test controllor_run_test controllor_scene_test
  "nccore_tests:-LatheStockModel.FeedSweepMatchesTheDenseNoseSweep"
  # a panel's keys through the real plug-in and core: the milling model's reference return
  "caldex_keys_test:CaldexHome.*"
  # the program up to "system ready", with a screenshot, and a trainee's first part (short leg)
  "lathe_e2e_test:LatheE2E.FirstRunShowsTheFrameAndShutsDownInOrder"
  "lathe_trainee_e2e_test:Trainee.FirstPartEndToEnd"
)
# Settings of the listed tests in this phase: "test|VARIABLE=value".
set(LATHE_I686_ENVIRONMENT
  "lathe_trainee_e2e_test|LATHE_TRAINEE_LEG=short"
)

# Gives a registered test its i686-phase properties when the phase lists it. lathe_add_test calls
# it; a test added with add_test directly calls it after add_test. Directory-scoped, as test
# properties are.
function(lathe_i686_test name)
  if(NOT LATHE_WINDOWS OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4 OR NOT TEST ${name})
    return()
  endif()
  foreach(entry IN LISTS LATHE_I686_TESTS)
    string(FIND "${entry}" ":" _colon)
    set(_filter "")
    if(_colon LESS 0)
      set(_name "${entry}")
    else()
      string(SUBSTRING "${entry}" 0 ${_colon} _name)
      math(EXPR _from "${_colon} + 1")
      string(SUBSTRING "${entry}" ${_from} -1 _filter)
    endif()
    if(NOT _name STREQUAL name)
      continue()
    endif()
    # Emulated, a program runs several times slower than the x86_64 one.
    get_test_property(${name} TIMEOUT _timeout)
    if(NOT _timeout)
      set(_timeout 300)
    endif()
    math(EXPR _timeout "${_timeout} * 3")
    set_tests_properties(${name} PROPERTIES LABELS i686 TIMEOUT ${_timeout})
    if(_filter)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${_filter}")
    endif()
    foreach(setting IN LISTS LATHE_I686_ENVIRONMENT)
      if(setting MATCHES "^${name}\\|(.*)$")
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY LATHE_I686_REGISTERED ${name})
  endforeach()
endfunction()

# At the end of the configuration: every test the phase lists was registered and labelled, and
# `i686_phase` builds what the phase runs and the program folder, nothing else (./test.sh builds
# that target in the i686 configuration).
function(lathe_i686_phase)
  if(NOT LATHE_WINDOWS OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
  endif()
  get_property(_seen GLOBAL PROPERTY LATHE_I686_REGISTERED)
  add_custom_target(i686_phase)
  add_dependencies(i686_phase program)
  foreach(entry IN LISTS LATHE_I686_TESTS)
    string(REGEX REPLACE ":.*" "" _name "${entry}")
    if(NOT _name IN_LIST _seen)
      message(FATAL_ERROR "the i686 phase lists ${_name}, which no lathe_add_test or lathe_i686_test registered")
    endif()
    if(NOT TARGET ${_name})
      message(FATAL_ERROR "the i686 phase lists ${_name}, whose program is no target of that name")
    endif()
    add_dependencies(i686_phase ${_name})
  endforeach()
endfunction()
