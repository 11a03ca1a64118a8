# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts beside the executable: the launcher entry, the icon in the hicolor
# theme (named "veltrand", as the notification asks for it), the AppStream metadata that software
# centres show, and the manual page.
set(VELTRAND_APP_ID net.veltrand.Veltrand)

# The web page goes into XML, and the screenshots are published under it as in this tree.
string(REPLACE "&" "&amp;" VELTRAND_WEBSITE_XML "${VELTRAND_WEBSITE}")
string(REPLACE "<" "&lt;" VELTRAND_WEBSITE_XML "${VELTRAND_WEBSITE_XML}")
string(REPLACE ">" "&gt;" VELTRAND_WEBSITE_XML "${VELTRAND_WEBSITE_XML}")
string(REGEX REPLACE "/+$" "" VELTRAND_WEBSITE_XML_BASE "${VELTRAND_WEBSITE_XML}")
string(APPEND VELTRAND_WEBSITE_XML_BASE "/")
configure_file(resource/desktop/${VELTRAND_APP_ID}.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/${VELTRAND_APP_ID}.metainfo.xml @ONLY)

install(FILES resource/desktop/${VELTRAND_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${VELTRAND_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY resource/icon/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Compresses SOURCE into TARGET at configure time, without a timestamp (reproducible packages).
function(veltrand_gzip source target)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${target}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()
veltrand_gzip(${PROJECT_SOURCE_DIR}/docs/veltrand.1 ${PROJECT_BINARY_DIR}/veltrand.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/veltrand.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
