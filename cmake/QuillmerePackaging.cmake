# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh does it for Release).
# Its dependencies are what dpkg-shlibdeps finds the program linked against, plus the libraries
# loaded only at run time.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop window that tracks prepaid DeepSeek API spend")
# The extended description under the summary; Debian wants its lines under 80 columns.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillmere re-reads a DeepSeek account balance every 30 seconds while its\n"
    "dashboard is on screen, shows how much of the amount bought is spent on a\n"
    "four-colour meter, estimates the tokens used and raises a budget alert at a\n"
    "chosen threshold. It keeps a history of the balance with a chart of the\n"
    "spend per day, and shows the meter in the system tray.\n"
    ".\n"
    "The API token is kept in the desktop's password store through the Secret\n"
    "Service.")
# No real address yet: .invalid is reserved (RFC 2606) and can never reach anyone by mistake.
set(CPACK_PACKAGE_CONTACT "Quillmere contributors <maintainers@quillmere.invalid>")
set(CPACK_STRIP_FILES ON)
# Strips what dh_strip also strips and CPack's plain strip leaves (the compilers' .comment).
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/QuillmereStripComments.cmake")

set(CPACK_PACKAGING_INSTALL_PREFIX "${QUILLMERE_PACKAGE_PREFIX}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# QtKeychain opens libsecret at run time to reach the desktop's password store; the program
# opens libcurl at its first request.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0, libcurl4")
# The window's emoji glyphs, Qt's own dialog texts in the user's language and a font with the
# Chinese characters; a Secret Service for remembering the token between runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")

include(CPack)
