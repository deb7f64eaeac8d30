#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmere need; asks apt
# only for what is missing, and never prompts.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ clang-format clang-tidy
    # The sanitizer build is compiled by clang; ccache keeps repeated runs short.
    clang ccache
    qt6-base-dev qtkeychain-qt6-dev nlohmann-json3-dev
    libcurl4-openssl-dev libssl-dev openssl ca-certificates
    # QtKeychain reaches the secret service through libsecret, loaded at run time.
    libsecret-1-0 gnome-keyring dbus dbus-user-session
    # secret-tool, with which a test forgets one copy's token as the README says.
    libsecret-tools
    # The xcb and offscreen platform plugins live in libqt6gui6 on Debian 12.
    libqt6gui6 libgl-dev
    fonts-noto-color-emoji fonts-dejavu-core
    # The translations: lupdate and lrelease, Qt's own texts in other languages, and a font with
    # the Chinese characters.
    qt6-l10n-tools qt6-translations-l10n fonts-noto-cjk
    # The close-request test runs the real window under a private X server; the benchmarks'
    # start-up watcher sees its frames through the DAMAGE extension; the program sees an X11
    # tray come up through the XFixes extension.
    xvfb libxcb1-dev libxcb-damage0-dev libxcb-xfixes0-dev pkg-config
    # The icon's renders, the Debian package's dependencies (dpkg-shlibdeps), and the
    # validators of the desktop entry and the metainfo.
    librsvg2-bin dpkg-dev desktop-file-utils appstream
    # gio, whose launcher runs the login entry in the autostart test as a desktop session would;
    # GLib's key-file reader, which reads the login entry as the session does.
    libglib2.0-bin libglib2.0-dev
    # Debian's checker of the package, run by the packaging test.
    lintian
    # The accessibility tests: the accessibility bus, Orca (with its Python AT-SPI bindings)
    # beside the real window, and xdotool to press keys there as a user does.
    at-spi2-core orca python3-pyatspi xdotool
    # The status-bar test runs the README's waybar module in the real waybar, under sway's
    # headless backend, and takes its picture with grim.
    sway waybar grim
    # The pictures of the documents, taken and checked under a private X server
    # (scripts/screenshot.sh): a window's id and keys, the captures and their comparison.
    imagemagick
    # Real desktop components the tests start: a notification service, a window manager, and
    # Qt's Wayland platform plugin for the window under sway.
    dunst openbox qt6-wayland
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null
