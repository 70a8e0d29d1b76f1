# scripts/check-includes: on planted trees (each rule's message), and on this tree, so
# that a plain ctest run fails on an include outside its layer too.
find_program(VELMORA_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(VELMORA_PYTHON3 python3 REQUIRED)
add_test(NAME IncludeRules.Checker
  COMMAND ${VELMORA_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_includes_test.py)
add_test(NAME IncludeRules.SourceTree
  COMMAND ${VELMORA_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check-includes ${PROJECT_SOURCE_DIR})
set_tests_properties(IncludeRules.Checker IncludeRules.SourceTree PROPERTIES
  LABELS core
  TIMEOUT 60)
