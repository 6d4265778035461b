# qmr_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One QtTest executable registered with CTest; every test runs headless. The
# paths of the sandbox and the program are compiled into the test support
# library; the environment below only repeats them for tools run by hand.
function(qmr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/Headless.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Test qmr_test_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
