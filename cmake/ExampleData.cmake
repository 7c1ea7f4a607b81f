# The data folder of an interface example in the build tree: links to the folders of the
# example's own data folder and to the engine scripts, and the images that tools/gui-images
# draws at build time (nothing drawn is kept in the sources). Adds the target <target> and sets
# <target>_DIR to the folder.
function(vq2_example_data_folder target)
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
    COMMENT "Drawing the images of ${target}")
  add_custom_target(${target} ALL DEPENDS ${dir}/images/written.stamp)
  set(${target}_DIR ${dir} PARENT_SCOPE)
endfunction()
