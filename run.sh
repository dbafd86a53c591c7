#!/usr/bin/env bash
# Installs what the program needs (Debian packages, when missing), builds it, and starts
# shopdesk. Without connection settings it works on embedded SQLite databases in
# ~/.local/share/shopdesk; the first start sets them up and asks for the first user.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target shopdesk
exec build/src/shopdesk
