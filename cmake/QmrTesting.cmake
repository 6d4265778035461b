# qmr_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One QtTest executable registered with CTest; every test runs headless.
function(qmr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test qmr_test_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QMR_SANDBOX=$<TARGET_FILE:qmr-sandbox>;QMR_PROGRAM=$<TARGET_FILE:quorvex-registration>;QMR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()
