# One place for warnings and sanitizers: every target of the project links the
# interface target qmr_warnings (through link_libraries below).
add_library(qmr_warnings INTERFACE)
target_compile_options(qmr_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wconversion)
if(QMR_STRICT)
  target_compile_options(qmr_warnings INTERFACE -Werror)
endif()
if(QMR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
link_libraries(qmr_warnings)
