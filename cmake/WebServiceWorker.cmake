# Writes dist/sw.js with a build id made from the build's files, so that a phone that has the
# game offline fetches a new build whole. Run by the browser build: cmake -DDIST=... -DTEMPLATE=... -P
set(ids)
foreach(f tavelon.js tavelon.wasm tavelon.data loader.js index.html manifest.webmanifest icon-180.png icon-192.png icon-512.png)
  file(SHA256 ${DIST}/${f} h)
  string(APPEND ids ${h})
endforeach()
string(SHA256 id "${ids}")
string(SUBSTRING ${id} 0 16 BUILD_ID)
configure_file(${TEMPLATE} ${DIST}/sw.js @ONLY)
file(REMOVE ${DIST}/sw.js.in)
