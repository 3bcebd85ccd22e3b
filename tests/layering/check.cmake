# The game's folders include none of the system libraries: SDL, OpenGL, libpng, libvorbis,
# libogg, libsamplerate, pixman and Xlib are the platform's business. The link keeps SDL's
# headers out of reach; the others lie on the system's own include path, so this check names
# any that slip in.
cmake_minimum_required(VERSION 3.25)
set(found "")
foreach(dir shell play presentation devices)
  file(GLOB_RECURSE files ${SRC}/${dir}/*.cpp ${SRC}/${dir}/*.h)
  foreach(f IN LISTS files)
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|GL/|png|zlib|vorbis/|ogg/|samplerate|pixman|X11/)")
    foreach(h IN LISTS hits)
      list(APPEND found "${f}: ${h}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "the game includes a system library directly:\n${lines}")
endif()
