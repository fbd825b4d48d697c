# The browser build's libraries and page. Included from the top CMakeLists.txt under emscripten;
# scripts/web configures it with CASCADE_WEB_PREFIX, where it built SDL2, freetype, SDL2_ttf,
# SDL2_image and SQLite from Debian's source packages.
if(NOT CASCADE_WEB_PREFIX)
  message(FATAL_ERROR "the browser build is configured by scripts/web (CASCADE_WEB_PREFIX is not set)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${CASCADE_WEB_PREFIX})
find_package(SDL2 CONFIG REQUIRED)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image reads PNG with its own stb_image and writes it with miniz, yet its package file
# still asks for libpng; an empty target answers it.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image CONFIG REQUIRED)
find_library(CASCADE_SQLITE sqlite3 REQUIRED NO_DEFAULT_PATH PATHS ${CASCADE_WEB_PREFIX}/lib)
add_library(cascade_sqlite3 INTERFACE)
target_include_directories(cascade_sqlite3 INTERFACE ${CASCADE_WEB_PREFIX}/include)
target_link_libraries(cascade_sqlite3 INTERFACE ${CASCADE_SQLITE})
set(CASCADE_PLATFORM_LIBRARIES SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static
    cascade_sqlite3)
# The packed files sit at the root of the page's file system: /assets.
set(CASCADE_ASSETS_ROOT /)

# Exceptions carry a flow's error to its awaiter; a coroutine hands over to the next one by a
# tail call (every current browser has them); clang 14's coroutines need the shim in include/.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
# EM_ASM names its arguments $0, $1 ...: not identifiers of ours.
add_compile_options(-Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions -mtail-call)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/include)

set(CASCADE_WEB_FONT /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf CACHE FILEPATH
    "the font packed with the page, at the same path the text rasterizer looks for it")

# build-web/web/: index.html, index.js, index.wasm and index.data (the assets and the font).
function(cascade_web_page target)
  if(NOT EXISTS ${CASCADE_WEB_FONT})
    message(FATAL_ERROR "the font ${CASCADE_WEB_FONT} is missing (Debian's fonts-quicksand)")
  endif()
  set(page ${CMAKE_BINARY_DIR}/web)
  set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
  set(pre ${CMAKE_SOURCE_DIR}/web/pre.js)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${page})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell} ${pre})
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1 -sENVIRONMENT=web
    # SDL's audio calls emscripten's helper that resumes the audio context on a gesture; the
    # page (pre.js) resumes it on the gestures a phone gives too.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_functions.json
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -lidbfs.js -lGL
    "SHELL:--shell-file ${shell}" "SHELL:--pre-js ${pre}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${CASCADE_WEB_FONT}@${CASCADE_WEB_FONT}")
  add_custom_target(cascade_web ALL DEPENDS ${target})
endfunction()
