# Fails when a source file outside the OpenGL folders includes an OpenGL
# header directly. Run as a script:
#   cmake -DROOT=<tree> -P check_opengl_includes.cmake
# It scans ROOT/Engine/src and ROOT/Editor/src. OpenGL belongs to the engine's
# Engine/src/opengl and to the viewport in Editor/src/scenewindow, which draws
# its picking buffer and reads it back itself.
#
# An OpenGL header is one that gives access to OpenGL functions, types or
# constants: the system's GL, GLES, EGL and KHR headers, Qt's OpenGL function
# tables and object wrappers (every QOpenGL* header of QtGui, the QtOpenGL
# module). Qt's QOpenGLContext and QOpenGLWidget make and show a context
# without calling OpenGL, so the main window, the panels and the frame-export
# view may include those two. Qt's own headers include GL headers themselves;
# only our direct includes count.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "check_opengl_includes: ROOT is not set")
endif()

set(gl_folders Engine/src/opengl Editor/src/scenewindow)
set(gl_header_regex
  "^(GL|GLES[0-9]*|EGL|KHR)/"
  "^(QtGui/)?(QOpenGL[A-Za-z0-9_]*|qopengl[a-z0-9_]*\\.h)$"
  "^QtOpenGL(/|$)"
  "^QGL[A-Z]")
set(allowed_headers
  QOpenGLContext QtGui/QOpenGLContext qopenglcontext.h QtGui/qopenglcontext.h
  QOpenGLWidget QtWidgets/QOpenGLWidget qopenglwidget.h QtWidgets/qopenglwidget.h)

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${ROOT}
  ${ROOT}/Engine/src/*.cpp ${ROOT}/Engine/src/*.h ${ROOT}/Engine/src/*.hpp
  ${ROOT}/Editor/src/*.cpp ${ROOT}/Editor/src/*.h ${ROOT}/Editor/src/*.hpp)

set(offences "")
foreach(rel IN LISTS sources)
  set(in_gl_folder FALSE)
  foreach(folder IN LISTS gl_folders)
    string(FIND "${rel}" "${folder}/" at)
    if(at EQUAL 0)
      set(in_gl_folder TRUE)
    endif()
  endforeach()
  if(in_gl_folder)
    continue()
  endif()
  file(STRINGS ${ROOT}/${rel} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    if(header IN_LIST allowed_headers)
      continue()
    endif()
    foreach(regex IN LISTS gl_header_regex)
      if(header MATCHES "${regex}")
        string(APPEND offences "\n  ${rel}: <${header}>")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "OpenGL headers are included outside Engine/src/opengl and "
    "Editor/src/scenewindow:${offences}\n"
    "Move the OpenGL calls into the engine's opengl folder.")
endif()
