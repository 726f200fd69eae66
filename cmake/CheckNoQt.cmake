# Fails when an engine library names Qt among its link libraries or an engine
# test binary loads a Qt shared library.
file(READ "${LINKS}" links)
if(links MATCHES "Qt6|Qt5|libQt")
  message(FATAL_ERROR "An engine library links Qt:\n${links}")
endif()
foreach(bin IN LISTS BINS)
  execute_process(COMMAND ldd "${bin}" OUTPUT_VARIABLE deps RESULT_VARIABLE rc)
  if(deps MATCHES "libQt")
    message(FATAL_ERROR "${bin} loads Qt:\n${deps}")
  endif()
endforeach()
message(STATUS "engine is Qt-free")
