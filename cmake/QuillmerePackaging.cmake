# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh does it for Release).
# Its dependencies are what dpkg-shlibdeps finds the program linked against, plus the libraries
# loaded only at run time.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop window that tracks prepaid DeepSeek API spend")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quillmere re-reads a DeepSeek account balance every 30 seconds while its dashboard is on "
    "screen, shows how much of the amount bought is spent, estimates the tokens used and raises "
    "a budget alert at a chosen threshold.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/quillmere/quillmere")
set(CPACK_PACKAGE_CONTACT "Quillmere developers")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# QtKeychain opens libsecret at run time to reach the desktop's password store; the program
# opens libcurl at its first request.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0, libcurl4")
# The window's emoji glyphs; a Secret Service for remembering the token between runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")

include(CPack)
