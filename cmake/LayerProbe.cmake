# Run by the tests of quorvane_layer_test: builds the probe PROBE in the build
# folder BUILD and passes when the compiler stops at the probe's include of
# INCLUDE for not finding it (GCC, Clang and MSVC word it differently).
set(config)
if(CONFIG)
  set(config --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${PROBE} ${config}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${PROBE}: \"${INCLUDE}\" was found, so the layer sees that folder:\n${output}")
endif()
string(REGEX REPLACE "([][.+*?^$()|\\\\])" "\\\\\\1" pattern "${INCLUDE}")
if(NOT output MATCHES "${PROBE}\\.cpp[:(]1[:),][^\n]*${pattern}'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "${PROBE} failed, but not for not finding \"${INCLUDE}\":\n${output}")
endif()
message(STATUS "${PROBE}: \"${INCLUDE}\" is not found, as it must not be")
