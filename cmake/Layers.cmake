# The app's layers above the platform, bottom to top, for the desktop and the browser build alike:
# each build calls this with its own layer function (same arguments: library, DIRS, DEPS).
# The folders and the order of their includes are those of DESIGN.md; tests/layers checks them.
function(tavelon_app_layers layer_fn)
  cmake_language(CALL ${layer_fn} tavelon_engine DIRS chess engine DEPS tavelon_platform)
  cmake_language(CALL ${layer_fn} tavelon_mg DIRS mg DEPS tavelon_platform)
  cmake_language(CALL ${layer_fn} tavelon_core DIRS records game notation lessons
                 DEPS tavelon_engine tavelon_mg tavelon_platform)
  cmake_language(CALL ${layer_fn} tavelon_ui DIRS common view shell DEPS tavelon_core tavelon_platform)
  # What is plugged into what (app/wiring), for the programs and the tests of whole screens.
  cmake_language(CALL ${layer_fn} tavelon_app DIRS app/wiring DEPS tavelon_ui)
endfunction()
