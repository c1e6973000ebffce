# The game's icon as PNGs, drawn at build time by its own picture code (view_art::MakeIconPicture)
# through the icon command (src/app/cli/icon_command.cpp): the desktop's hicolor icons and the
# browser page's home-screen icons are the one picture.
#   tavelon_draw_icon(OUTPUT file.png SIZE n [BACKGROUND RRGGBB] COMMAND tool... DEPENDS target)
# COMMAND runs the icon command on the build machine (tavelon-cli icon, or tavelon-icon under node).
function(tavelon_draw_icon)
  cmake_parse_arguments(I "" "OUTPUT;SIZE;BACKGROUND;DEPENDS" "COMMAND" ${ARGN})
  set(backdrop)
  if(I_BACKGROUND)
    set(backdrop --background ${I_BACKGROUND})
  endif()
  get_filename_component(dir ${I_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${I_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${I_COMMAND} --size ${I_SIZE} ${backdrop} --out ${I_OUTPUT}
    DEPENDS ${I_DEPENDS} VERBATIM)
endfunction()
