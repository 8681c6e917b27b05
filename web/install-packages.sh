#!/usr/bin/env bash
# Installs the page's packages exactly as the lock file gives them, unless the
# installed set is already newer than the lock file. The browser tests bring
# their own Chromium from Debian: no package may download a browser.
set -euo pipefail
cd "$(dirname "$0")"
if [ node_modules/.package-lock.json -nt package-lock.json ] && [ node_modules/.package-lock.json -nt package.json ]; then
  exit 0
fi
export PUPPETEER_SKIP_DOWNLOAD=1
npm ci --no-audit --no-fund --loglevel=error
