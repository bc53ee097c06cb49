#!/usr/bin/env bash
# Builds the web page: the model compiled to WebAssembly behind web/.
#   scripts/web.sh          build build/web/site/ and build/web/cobb-douglas.html
#   scripts/web.sh --test   the same, then the browser tests in headless Chromium
# As root it installs the Debian packages it needs; GSL's Debian source is
# fetched into build/web/ with an apt source list of the script's own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh

test=false
if [ "${1:-}" = --test ]; then
    test=true
elif [ $# -gt 0 ]; then
    echo "usage: scripts/web.sh [--test]" >&2
    exit 2
fi

cobb_ensure_packages "${COBB_WEB_PACKAGES[@]}"
# npm comes with Node.js from other sources than Debian's; Debian's own is a package of its own.
command -v npm >/dev/null || cobb_ensure_packages npm
# emscripten's tools look for Debian's JavaScript modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-$(command -v ccache || true)}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-$(command -v ccache || true)}

out=$PWD/build/web
mkdir -p "$out"

# GSL's source as Debian ships it, patches applied; kept between runs.
gsl_source=$out/gsl-source
if [ ! -f "$gsl_source/multifit_nlinear/Makefile.am" ]; then
    apt_dir=$out/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # The Debian mirror this machine's apt uses (one-line or deb822 sources).
    mirror=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
        2>/dev/null || true; } | awk '/^(deb|URIs:)[ \t]/ && !/-security/ {
            for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }')
    if [ -z "$mirror" ]; then
        echo "web.sh: no Debian mirror found in /etc/apt/sources.list*" >&2
        exit 1
    fi
    echo "deb-src $mirror $codename main" >"$apt_dir/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    apt-get "${apt_options[@]}" update -qq
    (cd "$apt_dir" && rm -rf gsl-* && apt-get "${apt_options[@]}" source -qq --download-only gsl)
    rm -rf "$gsl_source"
    dpkg-source --no-check -x "$apt_dir"/gsl_*.dsc "$gsl_source" >/dev/null
fi

# The chart library and the browser driver, as package-lock.json pins them.
# playwright-core stays at 1.61, the last release that runs on Debian 12's Node.js 18.
npm_dir=$out/npm
mkdir -p "$npm_dir"
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules" ]; then
    cp web/package.json web/package-lock.json "$npm_dir/"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

mkdir -p "$out/boost-include"
ln -sfn /usr/include/boost "$out/boost-include/boost"
emcmake cmake -S web -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DCOBB_GSL_SOURCE_DIR="$gsl_source" \
    -DCOBB_BOOST_INCLUDE_DIR="$out/boost-include" >/dev/null
cmake --build "$out/cmake" -j"$(cobb_jobs)"

node web/assemble.mjs "$out/cmake" "$npm_dir/node_modules" "$out/site" "$out/cobb-douglas.html"
echo "The page: $out/site/index.html (serve the folder with any static web server)"
echo "The single file, which opens from disk: $out/cobb-douglas.html"

if $test; then
    node --test web/tests/
fi
