# The browser build (Emscripten): the same layers as the desktop, the web backend instead of SDL,
# the store, curl and xdg-open. Only what the browser itself offers is used: no Emscripten ports
# (they would need a download). Reached through scripts/web.

# Header-only libraries from the build machine, seen through a folder of their own so that the
# rest of /usr/include never mixes with Emscripten's system headers.
set(WEB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${WEB_HOST_INCLUDE})
foreach(lib fmt nlohmann glm stb CLI utf8cpp)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "the browser build needs /usr/include/${lib} (scripts/setup installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${WEB_HOST_INCLUDE}/${lib} SYMBOLIC)
endforeach()

# Routines hand control back to their caller by a tail call (every current browser has them).
add_compile_options(-Wall -Wextra -Wno-unused-parameter -fexceptions -mtail-call
  # Libraries built for the desktop compiler warn about what Emscripten's clang thinks of them.
  -Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option)
# Resources are packed at /resources of the page's file system.
add_compile_definitions(FMT_HEADER_ONLY=1 TAVELON_SOURCE_DIR="")
add_link_options(-fexceptions -mtail-call)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

add_library(tavelon_web_deps INTERFACE)
target_include_directories(tavelon_web_deps SYSTEM INTERFACE ${WEB_HOST_INCLUDE})

# Every layer sees the host's headers.
set(TAVELON_LAYER_DEPS tavelon_web_deps)
include(${CMAKE_SOURCE_DIR}/cmake/Layers.cmake)

# The desktop-only pieces of platform/: SQLite, curl, xdg-open, libcrypto (the desktop's device
# identifier), libunibreak (line breaks), the data folder's lock and the SDL backend. The GL renderer
# is the one shared file of sdl/: it speaks WebGL 2 here.
tavelon_layer(tavelon_platform DIRS platform
  EXCLUDE "/src/platform/sdl/" "/src/platform/store_sqlite\\.cpp$" "/src/platform/http_curl\\.cpp$"
  "/src/platform/desktop_device\\.cpp$" "/src/platform/hmac\\.cpp$" "/src/platform/ui/line_breaks\\.cpp$"
  "/src/platform/data_lock\\.cpp$" "/src/platform/engine_process\\.cpp$"
  EXTRA ${CMAKE_SOURCE_DIR}/src/platform/sdl/gl_renderer.cpp)
tavelon_app_layers()

file(GLOB WEB_MAIN CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/*.cpp ${CMAKE_SOURCE_DIR}/src/app/game/check_screens.cpp)
add_executable(tavelon ${WEB_MAIN})
target_link_libraries(tavelon PRIVATE tavelon_app tavelon_platform)
target_link_options(tavelon PRIVATE
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[ccall,FS] -sENVIRONMENT=web
  --preload-file ${CMAKE_SOURCE_DIR}/resources@/resources
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free])
# The data file is made by the link: an edited or new resource links again.
file(GLOB_RECURSE WEB_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set_property(TARGET tavelon APPEND PROPERTY LINK_DEPENDS ${WEB_RESOURCES})

# The page around it: index.html, the loader, the manifest, the icons and the service worker.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/*)
set(WEB_DIST ${CMAKE_BINARY_DIR}/dist)

# The home-screen icons are the desktop's picture, drawn by the icon command, here built for node
# and run on the build machine: 180 for iOS (opaque: it shows transparent corners black), 192 and
# 512 for the manifest.
find_program(NODE_PROGRAM node REQUIRED)
add_executable(tavelon-icon ${CMAKE_SOURCE_DIR}/src/app/icon/main.cpp ${CMAKE_SOURCE_DIR}/src/app/cli/icon_command.cpp)
target_link_libraries(tavelon-icon PRIVATE tavelon_ui)
target_link_options(tavelon-icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  # Compiled at once: this Emscripten would fetch() the file asynchronously, which node cannot for a path.
  -sWASM_ASYNC_COMPILATION=0)
include(${CMAKE_SOURCE_DIR}/cmake/Icons.cmake)
set(WEB_ICONS)
foreach(n 180 192 512)
  set(backdrop)
  if(n EQUAL 180)
    set(backdrop BACKGROUND 1c2230)
  endif()
  tavelon_draw_icon(OUTPUT ${WEB_DIST}/icon-${n}.png SIZE ${n} ${backdrop} DEPENDS tavelon-icon
    COMMAND ${NODE_PROGRAM} $<TARGET_FILE:tavelon-icon>)
  list(APPEND WEB_ICONS ${WEB_DIST}/icon-${n}.png)
endforeach()
# The analysis engine: Stockfish's single-threaded lite WebAssembly build from the npm package that
# scripts/setup --web installs (one exact version, web/engine/package-lock.json), with its licence.
set(WEB_ENGINE ${CMAKE_SOURCE_DIR}/web/engine/node_modules/stockfish)
set(WEB_ENGINE_JS ${WEB_ENGINE}/bin/stockfish-19-lite-single.js)
set(WEB_ENGINE_WASM ${WEB_ENGINE}/bin/stockfish-19-lite-single.wasm)
if(NOT EXISTS ${WEB_ENGINE_JS} OR NOT EXISTS ${WEB_ENGINE_WASM})
  message(FATAL_ERROR "the browser build needs Stockfish's WebAssembly build in ${WEB_ENGINE} (scripts/setup --web installs it)")
endif()
add_custom_command(OUTPUT ${WEB_DIST}/sw.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -E copy tavelon.js tavelon.wasm tavelon.data ${WEB_DIST}/
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ENGINE_JS} ${WEB_DIST}/stockfish.js
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ENGINE_WASM} ${WEB_DIST}/stockfish.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ENGINE}/Copying.txt ${WEB_DIST}/stockfish-COPYING.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/src/platform/web/page ${WEB_DIST}
  COMMAND ${CMAKE_COMMAND} -DDIST=${WEB_DIST} -DPAGE=${CMAKE_SOURCE_DIR}/src/platform/web/page
          -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  DEPENDS tavelon ${WEB_PAGE_FILES} ${WEB_ICONS} ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
          ${WEB_ENGINE_JS} ${WEB_ENGINE_WASM}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_custom_target(web_dist ALL DEPENDS ${WEB_DIST}/sw.js)
