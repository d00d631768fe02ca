#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Scribolt need, if any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtk-3-dev libwebkit2gtk-4.1-dev
    libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-jpn
    libbrotli-dev nlohmann-json3-dev libgtest-dev libgmock-dev zlib1g-dev libglib2.0-dev libicu-dev librsvg2-dev libcairo2-dev libpng-dev
    python3
    xvfb xauth xdotool xclip webkit2gtk-driver chromium
    fonts-noto-cjk fonts-dejavu-core
    # The desktop tests compile the Japanese locale from the locale sources (GTK's and the web
    # view's own translations come with their libraries) and keep the clipboard with a manager.
    locales parcellite
    imagemagick binutils-mingw-w64-x86-64
    # The start-up benchmark watches the window through the X server's damage and shared-memory
    # extensions.
    libx11-dev libxext-dev libxdamage-dev
    # The fuzz targets: clang with its libFuzzer (clang 19 is the first of Debian's that reads
    # the standard library's <expected>).
    clang-19 libclang-rt-19-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Node.js with npm builds the page. A machine may carry a newer Node.js that ships its own npm;
# Debian's npm package would fight it, so both are installed only when no npm is there at all.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
