# The formatter's resource script, for the program and the tests that load its
# resources. Its pictures are drawn at build time by artwork/draw.py (Python 3,
# standard library only) into the build folder of the target.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CARDWELL_RESOURCES ${CMAKE_CURRENT_LIST_DIR})
set(CARDWELL_ARTWORK
    ${CARDWELL_RESOURCES}/artwork/draw.py
    ${CARDWELL_RESOURCES}/artwork/banner.py
    ${CARDWELL_RESOURCES}/artwork/canvas.py
    ${CARDWELL_RESOURCES}/artwork/icon.py
    ${CARDWELL_RESOURCES}/artwork/image_files.py
    ${CARDWELL_RESOURCES}/artwork/palette.py
    ${CARDWELL_RESOURCES}/artwork/previews.py
    ${CARDWELL_RESOURCES}/artwork/wordmark.py
)

function(cardwell_add_resources target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_pictures)
    set(pictures)
    foreach(name cardwell.ico wordmark.bmp banner_left.bmp banner_fill.bmp banner_right.bmp
                 banner_fill6.bmp banner_right6.bmp)
        list(APPEND pictures ${folder}/${name})
    endforeach()
    add_custom_command(OUTPUT ${pictures}
        COMMAND Python3::Interpreter ${CARDWELL_RESOURCES}/artwork/draw.py ${folder}
        DEPENDS ${CARDWELL_ARTWORK}
        COMMENT "Drawing the formatter's pictures for ${target}")

    set(script ${CARDWELL_RESOURCES}/cardwell.rc)
    target_sources(${target} PRIVATE ${script} ${pictures})
    # The compiler reads the pictures and the manifest by name, not by #include.
    set_source_files_properties(${script} PROPERTIES
        OBJECT_DEPENDS "${pictures};${CARDWELL_RESOURCES}/Cardwell.exe.manifest")
    target_include_directories(${target} PRIVATE ${CARDWELL_RESOURCES} ${folder})
    target_link_libraries(${target} PRIVATE common)
endfunction()

# Enlarged PNG views of the pictures, to look at: build/<preset>/picture_previews.
if(NOT TARGET cardwell_picture_previews)
    set(previews ${CMAKE_BINARY_DIR}/picture_previews)
    add_custom_target(cardwell_picture_previews
        COMMAND Python3::Interpreter ${CARDWELL_RESOURCES}/artwork/draw.py ${previews}/pictures
                --previews ${previews}
        DEPENDS ${CARDWELL_ARTWORK}
        COMMENT "Drawing views of the formatter's pictures into ${previews}")
endif()
