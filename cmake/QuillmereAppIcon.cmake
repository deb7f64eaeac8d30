# quillmere_app_icon(TARGET SVG APP_ID): renders SVG at every size a desktop asks for, installs
# the renders into the hicolor theme together with the SVG itself, and compiles the small ones
# into TARGET as resources under :/icons (the window icon).

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(QUILLMERE_ICON_SIZES 16 32 48 64 128 256)
# The window icon is decoded and handed to the X server whole, every size of it, before the
# first frame; larger sizes come from the theme, found through the window's desktop file name.
set(QUILLMERE_WINDOW_ICON_SIZES 16 32 48 64)

function(quillmere_app_icon target svg app_id)
    set(renders)
    set(theme_renders)
    foreach(size IN LISTS QUILLMERE_ICON_SIZES)
        set(theme_folder "icons/hicolor/${size}x${size}/apps")
        set(render "${CMAKE_CURRENT_BINARY_DIR}/${theme_folder}/${app_id}.png")
        add_custom_command(
            OUTPUT "${render}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/${theme_folder}"
            COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --output "${render}" "${svg}"
            DEPENDS "${svg}"
            COMMENT "Rendering the ${size} px icon"
            VERBATIM)
        set_source_files_properties("${render}" PROPERTIES QT_RESOURCE_ALIAS "${size}.png")
        if(size IN_LIST QUILLMERE_WINDOW_ICON_SIZES)
            list(APPEND renders "${render}")
        else()
            list(APPEND theme_renders "${render}")
        endif()
        install(FILES "${render}" DESTINATION "${CMAKE_INSTALL_DATADIR}/${theme_folder}")
    endforeach()
    qt_add_resources(${target} app_icon PREFIX /icons FILES ${renders})
    # The larger renders are only installed: a target of their own has them made with the build.
    add_custom_target(${target}_theme_icons ALL DEPENDS ${theme_renders})
    install(FILES "${svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
            RENAME "${app_id}.svg")
endfunction()
