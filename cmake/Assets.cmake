# Copies the built-in assets beside the executables. The copy is a build step
# of its own so that editing an asset file needs no reconfigure.
file(GLOB_RECURSE VORLA_ASSET_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER VORLA_ASSET_FILES EXCLUDE REGEX "/assets/tools/")
set(VORLA_ASSET_OUTPUTS)
foreach(src IN LISTS VORLA_ASSET_FILES)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  set(dst ${VORLA_BIN_DIR}/${rel})
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
    DEPENDS ${src} VERBATIM)
  list(APPEND VORLA_ASSET_OUTPUTS ${dst})
endforeach()
add_custom_target(vorla_assets ALL DEPENDS ${VORLA_ASSET_OUTPUTS})
