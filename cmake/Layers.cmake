# quorvane_layer_test(TARGET HIDES folder...): tests that the sources of
# TARGET cannot include the headers of the given folders. For each folder, one
# of its headers is included by a probe compiled with exactly the include
# directories that TARGET's own sources get, once by its bare name and once by
# its path from the top of the tree; each probe must fail on that include.
function(quorvane_layer_test target)
  cmake_parse_arguments(L "" "" "HIDES" ${ARGN})
  foreach(folder IN LISTS L_HIDES)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(SORT headers)
    list(LENGTH headers count)
    if(count EQUAL 0)
      message(FATAL_ERROR "quorvane_layer_test: ${folder}/ holds no header")
    endif()
    list(GET headers 0 header)
    foreach(form IN ITEMS name path)
      set(include ${header})
      if(form STREQUAL path)
        set(include ${folder}/${header})
      endif()
      set(probe ${target}_without_${folder}_by_${form})
      set(source ${CMAKE_BINARY_DIR}/layers/${probe}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${include}\"\n")
      add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${source})
      target_include_directories(${probe} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
      add_test(NAME layers_${probe}
        COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPROBE=${probe} -DINCLUDE=${include}
          -DCONFIG=$<CONFIG> -P ${PROJECT_SOURCE_DIR}/cmake/LayerProbe.cmake)
      # The probes are built in this build folder: one build at a time.
      set_tests_properties(layers_${probe} PROPERTIES RESOURCE_LOCK quorvane_build_folder TIMEOUT 120)
    endforeach()
  endforeach()
endfunction()
