# The build refuses OpenGL headers outside the OpenGL folders, the way the
# engine refuses Qt Widgets headers: a build step scans the sources (see
# check_opengl_includes.cmake) before the engine and the editor compile, and
# runs again whenever a source file changes.
file(GLOB_RECURSE VORLA_GL_CHECKED_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/Engine/src/* ${CMAKE_SOURCE_DIR}/Editor/src/*)
set(VORLA_GL_CHECK_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/check_opengl_includes.cmake)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/opengl_includes.checked
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${VORLA_GL_CHECK_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/opengl_includes.checked
  DEPENDS ${VORLA_GL_CHECK_SCRIPT} ${VORLA_GL_CHECKED_SOURCES}
  COMMENT "Checking that OpenGL headers stay in their folders"
  VERBATIM)
add_custom_target(opengl_include_check ALL DEPENDS ${CMAKE_BINARY_DIR}/opengl_includes.checked)
add_dependencies(engine opengl_include_check)
add_dependencies(editor_lib opengl_include_check)
