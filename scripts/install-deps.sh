#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Safe to run again: packages already installed are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  clang-14 libclang-rt-14-dev clang-format-14 lld
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libplist-dev libzip-dev zlib1g-dev libdeflate-dev libcurl4-openssl-dev libcpp-httplib-dev
  nlohmann-json3-dev libssl-dev libsecret-1-dev xdg-utils libpng-dev libjpeg-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  fonts-dejavu-core fonts-urw-base35 fonts-liberation2
  fonts-beteckna fonts-adf-baskervald fonts-cabinsketch fonts-comic-neue
  fonts-klaudia-berenika fonts-lobstertwo fonts-kaushanscript fonts-rampart fonts-leckerli-one
  fonts-cabin fonts-dancingscript fonts-dotgothic16 fonts-femkeklaver fonts-crosextra-caladea fonts-havana fonts-kristi
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  poppler-utils unzip python3
  libpoppler-qt6-dev
  qt6-webengine-dev qml6-module-qtwebengine qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-workerscript
  xvfb xauth xdotool x11-apps libx11-dev libxcb1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
