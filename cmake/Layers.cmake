# The libraries of the layers, for the desktop and the browser build alike.

# One library per layer, its sources found by folder so that adding a file needs no edit here.
#   tavelon_layer(name DIRS dir... [EXCLUDE regex...] [EXTRA file...] [DEPS target...])
# DIRS are folders of src/; EXCLUDE drops sources whose path matches; EXTRA adds files; every
# layer also links TAVELON_LAYER_DEPS (what a build gives them all, e.g. the browser build's
# header folder). A layer without sources of its own is an interface library.
function(tavelon_layer name)
  cmake_parse_arguments(L "" "" "DIRS;EXCLUDE;EXTRA;DEPS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  foreach(e IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${e}")
  endforeach()
  list(APPEND srcs ${L_EXTRA})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${TAVELON_LAYER_DEPS} ${L_DEPS})
endfunction()

# The app's layers above the platform, bottom to top. The folders and the order of their includes
# are those of DESIGN.md; tests/layers checks them.
function(tavelon_app_layers)
  # The rules of chess as a value (rules/): below everything that plays or writes games.
  tavelon_layer(tavelon_rules DIRS rules)
  tavelon_layer(tavelon_engine DIRS chess engine DEPS tavelon_platform)
  tavelon_layer(tavelon_mg DIRS mg DEPS tavelon_platform)
  tavelon_layer(tavelon_core DIRS records game notation lessons DEPS tavelon_rules tavelon_engine tavelon_mg tavelon_platform)
  # The review after a game (review/): the analysis engine's scores judged, the reasons found.
  tavelon_layer(tavelon_review DIRS review DEPS tavelon_core tavelon_rules tavelon_platform)
  tavelon_layer(tavelon_ui DIRS common view shell DEPS tavelon_review tavelon_core tavelon_platform)
  # What is plugged into what (app/wiring), for the programs and the tests of whole screens.
  tavelon_layer(tavelon_app DIRS app/wiring DEPS tavelon_ui)
endfunction()
