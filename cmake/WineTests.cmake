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

# Adds a test that runs a Windows executable target in the session.
function(galemetr_add_wine_test name target)
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
endfunction()
