# One library per source folder; the sources are the folder's own files (not its subfolders).
set(ORVIK_WARNINGS -Wall -Wextra)
# GCC 12 reports false positives inside libstdc++'s string code at -O2 (bogus memcpy bounds,
# "may be used uninitialized" on moved-from strings); they say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORVIK_WARNINGS -Wno-stringop-overflow -Wno-maybe-uninitialized -Wno-array-bounds -Wno-restrict)
endif()

# With ORVIK_PCH: one small precompiled header shared by all Qt code (each Qt target compiling all
# of QtWidgets for itself cost minutes of a clean build). Reusing targets must keep its options.
if(ORVIK_PCH AND TARGET Qt6::Widgets)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/orvik_qt_pch.cpp CONTENT "// Builds the shared Qt precompiled header.\n")
  add_library(orvik_qt_pch STATIC ${CMAKE_BINARY_DIR}/orvik_qt_pch.cpp)
  set_target_properties(orvik_qt_pch PROPERTIES UNITY_BUILD OFF)
  target_compile_options(orvik_qt_pch PRIVATE ${ORVIK_WARNINGS})
  target_link_libraries(orvik_qt_pch PRIVATE Qt6::Widgets Qt6::Gui Qt6::Core)
  target_precompile_headers(orvik_qt_pch PRIVATE
    <QEvent> <QImage> <QPainter> <QString> <QWidget> <cstdint> <memory> <string> <vector>)
endif()

function(orvik_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;EXCLUDE" ${ARGN})
  # Kept for the layering check, which compares each folder's includes with what it declares.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ORVIK_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ORVIK_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY ORVIK_DEPS_${name} ${ARG_DEPS})
  set_property(GLOBAL PROPERTY ORVIK_QT_${name} ${ARG_QT})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder without sources yet: an interface target keeps the dependency graph intact.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(ARG_QT)
      target_link_libraries(${name} INTERFACE Qt6::Widgets Qt6::Gui Qt6::Core)
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ORVIK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
    if(TARGET orvik_qt_pch)
      target_precompile_headers(${name} REUSE_FROM orvik_qt_pch)
    endif()
  else()
    target_precompile_headers(${name} PRIVATE <string> <vector> <memory> <cstdint> <stdexcept> <algorithm>)
  endif()
endfunction()

# The fonts the windows are laid out and painted with in a test: the project's own font set, not
# the machine's (tests/fonts). "base" is what install-deps.sh installs; "desktop" a desktop's faces.
function(orvik_test_fonts_environment out set)
  set(${out} "FONTCONFIG_PATH=${PROJECT_SOURCE_DIR}/tests/fonts" "FONTCONFIG_FILE=${set}.conf" PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder, mirroring src/.
function(orvik_tests name)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # The assertions name their files through __FILE__: relative names keep the compiled tests the
  # same in every checkout, so ccache can share them.
  target_compile_options(${name} PRIVATE ${ORVIK_WARNINGS} -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  # One ctest entry per executable: starting a process per case cost most of the test time, and
  # the output still names every case and the failing ones.
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    # The shared main runs the tests inside the program's own application class.
    target_link_libraries(${name} PRIVATE orvik_platform_qt Qt6::Widgets Qt6::Gui Qt6::Core)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    if(TARGET orvik_qt_pch)
      target_precompile_headers(${name} REUSE_FROM orvik_qt_pch)
    endif()
    orvik_test_fonts_environment(fonts base)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${fonts}")
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <string> <vector> <cstdint>)
  endif()
endfunction()

# Seconds an X-server test entry may run; a sanitized build runs the same waits with slower code.
set(ORVIK_X11_TEST_TIMEOUT 300 CACHE STRING "Seconds an X-server test entry may run")

# The test program of an orvik_tests entry run once more on an X server of its own with Qt's xcb
# platform: frames, activation, focus and resizing that the offscreen platform leaves out.
# WINDOW_MANAGER: with a window manager (openbox) framing and placing the windows, as on a desktop.
function(orvik_x11_test name target)
  # SCREEN WxH: the server's screen size; ENVIRONMENT: more variables for the run; ARGS: the test
  # program's arguments (a --gtest_filter for a few cases).
  cmake_parse_arguments(ARG "WINDOW_MANAGER" "SCREEN" "ENVIRONMENT;ARGS" ${ARGN})
  set(options)
  if(ARG_WINDOW_MANAGER)
    list(APPEND options --window-manager)
  endif()
  if(ARG_SCREEN)
    list(APPEND options --screen ${ARG_SCREEN})
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/on-x-server.sh ${options} $<TARGET_FILE:${target}>
                                ${ARG_ARGS})
  # A window nobody answers on a real server waits forever: fail long before CI's own limit.
  orvik_test_fonts_environment(fonts base)
  set(environment QT_QPA_PLATFORM=xcb ${fonts} ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${ORVIK_X11_TEST_TIMEOUT})
endfunction()

# Compiles a resource file into a library: KIND text gives `const char symbol[]` (null-terminated),
# KIND binary `const unsigned char symbol[]` and `const std::size_t symbol_SIZE`, in namespace orvik.
function(orvik_embed kind target symbol input)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DKIND=${kind} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/OrvikEmbed.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/OrvikEmbed.cmake
    COMMENT "Embedding ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

function(orvik_embed_text target symbol input)
  orvik_embed(text ${target} ${symbol} ${input})
endfunction()

function(orvik_embed_binary target symbol input)
  orvik_embed(binary ${target} ${symbol} ${input})
endfunction()

# A test that fails when a file includes a folder its library does not declare, a higher folder,
# or (in plain C++) Qt code, and when a library declares a folder it never includes.
function(orvik_layering_test)
  get_property(layers GLOBAL PROPERTY ORVIK_LAYERS)
  get_property(libs GLOBAL PROPERTY ORVIK_LIBRARIES)
  set(manifest "set(ORVIK_LAYERS ${layers})\nset(ORVIK_FOLDERS)\n")
  foreach(lib IN LISTS libs)
    get_property(folder GLOBAL PROPERTY ORVIK_FOLDER_${lib})
    get_property(deps GLOBAL PROPERTY ORVIK_DEPS_${lib})
    get_property(qt GLOBAL PROPERTY ORVIK_QT_${lib})
    set(depFolders)
    foreach(dep IN LISTS deps)
      if(dep IN_LIST libs)
        get_property(depFolder GLOBAL PROPERTY ORVIK_FOLDER_${dep})
        list(APPEND depFolders ${depFolder})
      endif()
    endforeach()
    string(APPEND manifest "list(APPEND ORVIK_FOLDERS ${folder})\n"
                           "set(ORVIK_LIBRARY_${folder} ${lib})\n"
                           "set(ORVIK_DEPS_${folder} \"${depFolders}\")\n"
                           "set(ORVIK_QT_${folder} ${qt})\n")
  endforeach()
  set(output ${CMAKE_BINARY_DIR}/OrvikLayers.cmake)
  file(WRITE ${output} "${manifest}")
  add_test(NAME layering
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DMANIFEST=${output}
                   -P ${PROJECT_SOURCE_DIR}/cmake/OrvikCheckLayers.cmake)
endfunction()
