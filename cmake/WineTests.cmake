# Runs the Windows test programs under Wine in Xvfb: one session (display, throw-away prefix, wineserver)
# per ctest run, set up and torn down by a ctest fixture so that nothing is left running afterwards.
set(GALEMETR_WINE_SESSION ${CMAKE_BINARY_DIR}/wine/session)
set(GALEMETR_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine/template)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine/run.sh ${GALEMETR_WINE_SESSION})

add_test(NAME wine_session_start
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine/session.sh start ${GALEMETR_WINE_SESSION} ${GALEMETR_WINE_TEMPLATE})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
add_test(NAME wine_session_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine/session.sh stop ${GALEMETR_WINE_SESSION})
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# Adds a test that runs a Windows executable target in the session. The session is one display and one
# wineserver, and the program allows one copy per session: its tests take turns even under ctest -j.
function(galemetr_add_wine_test name target)
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 300)
endfunction()

# A further session whose prefix has the given system DPI (Wine has one DPI for the whole system), and a test
# that runs the named suites of the runner in it, the DPI it expects in GALEMETR_TEST_DPI. Each such session has
# its own display and wineserver, so it shares nothing with the main one.
function(galemetr_add_wine_dpi_tests target dpi filter)
  set(session ${CMAKE_BINARY_DIR}/wine/session-dpi${dpi})
  add_test(NAME wine_session_dpi${dpi}_start
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine/session.sh start ${session} ${GALEMETR_WINE_TEMPLATE} ${dpi})
  # The template is made by the main session's start; a DPI session copies it.
  set_tests_properties(wine_session_dpi${dpi}_start PROPERTIES FIXTURES_SETUP wine_dpi${dpi}
    FIXTURES_REQUIRED wine RESOURCE_LOCK wine_dpi${dpi} TIMEOUT 120)
  add_test(NAME wine_session_dpi${dpi}_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine/session.sh stop ${session})
  set_tests_properties(wine_session_dpi${dpi}_stop PROPERTIES FIXTURES_CLEANUP wine_dpi${dpi} TIMEOUT 60)
  add_test(NAME ${target}.dpi${dpi}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine/run.sh ${session} $<TARGET_FILE:${target}> --gtest_brief=1
            --gtest_filter=${filter})
  set_tests_properties(${target}.dpi${dpi} PROPERTIES FIXTURES_REQUIRED wine_dpi${dpi} RESOURCE_LOCK wine_dpi${dpi}
    ENVIRONMENT GALEMETR_TEST_DPI=${dpi} TIMEOUT 300)
endfunction()

# Adds one test per source file of a GoogleTest runner: the runner restricted to the suites the file defines,
# so that ctest shows progress file by file. The suites are read from the sources when CMake configures, and an
# edited source configures again, so a suite added to a file runs with it. A suite defined in two files runs
# with the first.
function(galemetr_add_wine_tests_by_file target)
  set(seen "")
  foreach(source IN LISTS ARGN)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]+[ \t]*,")
    set(filter "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?\\([ \t]*([A-Za-z0-9_]+).*" "\\3" suite "${line}")
      if(NOT suite IN_LIST seen)
        list(APPEND seen ${suite})
        # Plain and fixture tests are Suite.Name; parameterised and typed ones Prefix/Suite.Name or Suite/N.Name.
        string(APPEND filter "${suite}.*:*/${suite}.*:${suite}/*:")
      endif()
    endforeach()
    if(filter)
      get_filename_component(stem ${source} NAME_WE)
      string(REGEX REPLACE "_test$" "" stem ${stem})
      galemetr_add_wine_test(${target}.${stem} ${target} --gtest_brief=1 --gtest_filter=${filter})
    endif()
  endforeach()
endfunction()
