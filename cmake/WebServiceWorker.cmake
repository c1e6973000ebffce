# Stamps a built dist/ with what the page checks: the size and SHA-256 of the wasm and the data
# file go into loader.js (which refuses a damaged or cut-short file) and sw.js (which caches only
# whole files), and sw.js gets a build id made from the build's files, so that a phone that has
# the game offline fetches a new build whole. Run by the browser build, after the files are in
# DIST: cmake -DDIST=... -DPAGE=<the page's templates> -P
foreach(f wasm data)
  file(SIZE ${DIST}/tavelon.${f} size)
  file(SHA256 ${DIST}/tavelon.${f} hash)
  string(TOUPPER ${f} name)
  set(${name}_SIZE ${size})
  set(${name}_SHA256 ${hash})
endforeach()
# The analysis engine's two files: fetched only when first used, checked by engine.js before they run.
foreach(f js wasm)
  file(SIZE ${DIST}/stockfish.${f} size)
  file(SHA256 ${DIST}/stockfish.${f} hash)
  string(TOUPPER ${f} name)
  set(ENGINE_${name}_SIZE ${size})
  set(ENGINE_${name}_SHA256 ${hash})
endforeach()
configure_file(${PAGE}/loader.js.in ${DIST}/loader.js @ONLY)
configure_file(${PAGE}/engine.js.in ${DIST}/engine.js @ONLY)
set(ids)
foreach(f tavelon.js tavelon.wasm tavelon.data loader.js engine.js stockfish.js stockfish.wasm index.html manifest.webmanifest icon-180.png icon-192.png icon-512.png)
  file(SHA256 ${DIST}/${f} h)
  string(APPEND ids ${h})
endforeach()
string(SHA256 id "${ids}")
string(SUBSTRING ${id} 0 16 BUILD_ID)
configure_file(${PAGE}/sw.js.in ${DIST}/sw.js @ONLY)
file(REMOVE ${DIST}/sw.js.in ${DIST}/loader.js.in ${DIST}/engine.js.in)
