#!/usr/bin/env bash
# Installs what the build needs (Debian packages), builds, and runs every test.
# Database tests run on SQLite, and on PostgreSQL too when SHOPDESK_TEST_PG names a server:
#   SHOPDESK_TEST_PG="host=127.0.0.1 port=5432 user=NAME password=SECRET" ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
