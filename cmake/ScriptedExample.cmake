# An interface example: the program NAME-example built from SOURCE, and its data folder in the
# build tree, which links to the folders of the example's own data folder and to the engine
# scripts and holds the images that tools/gui-images draws at build time (nothing drawn is kept
# in the sources). The program runs on that folder unless it is given another.
function(vq2_scripted_example name source)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/data)
  file(MAKE_DIRECTORY ${dir}/images)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/data
       ${CMAKE_CURRENT_SOURCE_DIR}/data/*)
  foreach(entry ${entries})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/data/${entry} ${dir}/${entry} SYMBOLIC)
  endforeach()
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/data/engine ${dir}/engine SYMBOLIC)
  add_custom_command(OUTPUT ${dir}/images/written.stamp
    COMMAND gui-images ${dir}/images
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}/images/written.stamp
    DEPENDS gui-images
    COMMENT "Drawing the images of the ${name} example")
  add_custom_target(${name}-example-data ALL DEPENDS ${dir}/images/written.stamp)

  add_executable(${name}-example ${source})
  add_dependencies(${name}-example ${name}-example-data)
  target_include_directories(${name}-example PRIVATE ${PROJECT_SOURCE_DIR}/examples)
  target_link_libraries(${name}-example PRIVATE vq2engine)
  target_compile_definitions(${name}-example PRIVATE VQ2_EXAMPLE_DATA="${dir}")
endfunction()
