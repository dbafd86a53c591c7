# Debian packages the program needs to build, run and test; sourced by run.sh and test.sh.
SHOPDESK_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
    qt6-charts-dev libqt6opengl6-dev
    libpq-dev libsqlite3-dev libsodium-dev libfreexl-dev zlib1g-dev libxlsxwriter-dev libkainjow-mustache-dev
    fonts-noto-cjk fonts-wqy-microhei poppler-utils
)

install_packages() {
    local missing=()
    for p in "${SHOPDESK_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}
