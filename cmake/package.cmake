# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build tree; scripts/package.sh builds one from scratch.
# dpkg-shlibdeps computes the library dependencies; the programs the tool drives are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrand)
set(CPACK_PACKAGE_VENDOR "The Veltrand developers")
set(CPACK_PACKAGE_CONTACT "Veltrand developers <veltrand@veltrand.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the fastest DNS server for a NetworkManager connection")
set(CPACK_PACKAGE_DESCRIPTION [[
Veltrand pings each DNS server of a list, shows the reply times side by
side, picks the server with the lowest average and, when the user
confirms, makes it the DNS server of the NetworkManager connection of a
chosen network interface and reactivates that connection.

The server list can be fetched over HTTP, and a desktop notification
tells when a test is done. The interface is in Chinese.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELTRAND_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Its texts are Chinese: without a CJK font the window shows boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "iputils-ping, network-manager, fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei")
# Any freedesktop.org notification service (dunst, xfce4-notifyd, GNOME Shell...).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS notification-daemon)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants the copyright and a changelog in the package's doc folder.
veltrand_gzip(${PROJECT_SOURCE_DIR}/resource/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES resource/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
