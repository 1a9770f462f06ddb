#!/usr/bin/env bash
# Runs the browser tests (run.mjs, same arguments) against a web build. Installs puppeteer-core
# from the lock file when it is missing. Exit status 77 (a skip for ctest) when there is no web
# build at --site to test: ./scripts/web makes one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

site=build-web/site
args=("$@")
for ((i = 0; i < ${#args[@]} - 1; ++i)); do
  [ "${args[i]}" = --site ] && site="${args[i + 1]}"
done
if [ ! -f "$site/index.html" ]; then
  echo "no web build at $site (./scripts/web makes it): the browser tests are skipped"
  exit 77
fi
if [ ! -f "$here/node_modules/puppeteer-core/package.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi
exec node "$here/run.mjs" "$@"
