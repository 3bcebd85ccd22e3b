# The browser build (emcmake): the program as WebAssembly with its JavaScript, and the release
# folder beside it, which any static web host serves as it is (no threads, no special headers).
# The libraries come from scripts/ports/web/build_libs.sh, found through CMAKE_PREFIX_PATH and
# PKG_CONFIG_LIBDIR as scripts/ports/web/build.sh sets them.
# The canvas is composed on the processor: wasm's vector instructions (every current browser has
# them) make that several times cheaper.
add_compile_options(-msimd128)
set(KRELLIX_WEB_SITE ${PROJECT_SOURCE_DIR}/scripts/ports/web/site)
set(KRELLIX_WEB_RELEASE ${PROJECT_BINARY_DIR}/release CACHE PATH "Where the web release goes")

function(krellix_web_release target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Functions that SDL's JavaScript calls but does not ask the linker for; the "$" needs a
  # response file under Ninja.
  set(rsp ${PROJECT_BINARY_DIR}/web_link.rsp)
  file(WRITE ${rsp} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
  # Code that is never under way while the game or a worker waits needs none of ASYNCIFY's
  # bookkeeping: the drawing, the decoders and the converters run at full speed.
  file(APPEND ${rsp} "-sASYNCIFY_REMOVE=[\"pixman*\",\"_pixman*\",\"fast_*\",\"combine_*\","
                     "\"*CpuCanvas*\",\"*Mixer*\",\"png_*\",\"inflate*\",\"vorbis_*\","
                     "\"_vorbis*\",\"ov_*\",\"ogg*\",\"mdct*\",\"drft*\",\"_vp_*\","
                     "\"src_*\",\"sinc_*\",\"SDL_Blit*\"]\n")
  target_link_options(${target} PRIVATE
    "@${rsp}"
    # The blocking frame loop and every wait hand control back to the page through ASYNCIFY;
    # the workers are fibers, which need it too.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=[addRunDependency,removeRunDependency])
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KRELLIX_WEB_RELEASE}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE_DIR:${target}>/${target}.js
            $<TARGET_FILE_DIR:${target}>/${target}.wasm ${KRELLIX_WEB_RELEASE}
    VERBATIM)
  # The page's own files, copied again whenever one of them changes.
  set(page_files index.html krellix-page.js krellix-touch.js krellix-audio.js krellix.webmanifest)
  set(copied)
  foreach(f IN LISTS page_files)
    add_custom_command(OUTPUT ${KRELLIX_WEB_RELEASE}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${KRELLIX_WEB_SITE}/${f} ${KRELLIX_WEB_RELEASE}/${f}
      DEPENDS ${KRELLIX_WEB_SITE}/${f} VERBATIM)
    list(APPEND copied ${KRELLIX_WEB_RELEASE}/${f})
  endforeach()
  set(icons ${PROJECT_SOURCE_DIR}/desktop/icons/hicolor)
  foreach(icon IN ITEMS "64x64;icon.png" "256x256;icon-256.png")
    list(GET icon 0 size)
    list(GET icon 1 name)
    add_custom_command(OUTPUT ${KRELLIX_WEB_RELEASE}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${icons}/${size}/apps/krellix.png ${KRELLIX_WEB_RELEASE}/${name}
      DEPENDS ${icons}/${size}/apps/krellix.png VERBATIM)
    list(APPEND copied ${KRELLIX_WEB_RELEASE}/${name})
    list(APPEND page_files ${name})
  endforeach()
  # The sounds and the music, which the page fetches apart (KRELLIX_FETCHED_ASSETS).
  foreach(p IN LISTS KRELLIX_FETCHED_ASSETS)
    add_custom_command(OUTPUT ${KRELLIX_WEB_RELEASE}/assets/${p}
      COMMAND ${CMAKE_COMMAND} -E copy ${KRELLIX_ASSET_DIR}/${p} ${KRELLIX_WEB_RELEASE}/assets/${p}
      DEPENDS ${KRELLIX_ASSET_DIR}/${p} VERBATIM)
    list(APPEND copied ${KRELLIX_WEB_RELEASE}/assets/${p})
    list(APPEND page_files assets/${p})
  endforeach()
  # The list of the release, written once every file of it is in place.
  add_custom_command(OUTPUT ${KRELLIX_WEB_RELEASE}/krellix-release.js
    COMMAND ${CMAKE_COMMAND} -DRELEASE=${KRELLIX_WEB_RELEASE}
            "-DFILES=${page_files};${target}.js;${target}.wasm"
            -P ${PROJECT_SOURCE_DIR}/cmake/WebReleaseList.cmake
    DEPENDS ${copied} ${target} ${PROJECT_SOURCE_DIR}/cmake/WebReleaseList.cmake VERBATIM)
  # The service worker is not on the list: it reads the list.
  add_custom_command(OUTPUT ${KRELLIX_WEB_RELEASE}/krellix-offline.js
    COMMAND ${CMAKE_COMMAND} -E copy ${KRELLIX_WEB_SITE}/krellix-offline.js
            ${KRELLIX_WEB_RELEASE}/krellix-offline.js
    DEPENDS ${KRELLIX_WEB_SITE}/krellix-offline.js VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS ${KRELLIX_WEB_RELEASE}/krellix-release.js
                                              ${KRELLIX_WEB_RELEASE}/krellix-offline.js)
endfunction()
