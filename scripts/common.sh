# Sourced by run.sh, test.sh, sanitize.sh and fuzz.sh: the package lists and the configure + build step.
# shellcheck shell=bash disable=SC2034  # the lists are used by the scripts that source this

# Everything needed to configure and build the program and its tests; libheif (found through
# pkg-config) reads HEIC and AVIF, and the tests and the benchmark encode theirs with it; LibRaw
# reads camera RAW files, whose JPEG previews libjpeg decodes, as it does the previews JPEGs
# carry; the tests and the benchmark write their DNG files with libtiff; exiv2 reads the photos'
# details (date taken, camera, lens), and the tests write theirs with it.
BUILD_DEPS=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
            qt6-image-formats-plugins libgl-dev libheif-dev libraw-dev libjpeg-dev libtiff-dev)
BUILD_DEPS+=(libexiv2-dev)
# What the program needs to open its window (xcb platform plugin), draw text, and read phone
# photos: WebP through Qt's image formats plugins, HEIC and AVIF through libheif, whose Debian 12
# build holds its HEVC (libde265) and AV1 (dav1d, aom) decoders and brings them along; and camera
# RAW files through LibRaw, their previews through libjpeg; their details through exiv2.
RUN_DEPS=(qt6-qpa-plugins fonts-dejavu-core qt6-image-formats-plugins libheif1 libraw20
          libjpeg62-turbo)
RUN_DEPS+=(libexiv2-27)
# Extras for the end-to-end test: a virtual X server, input driving, screenshots.
TEST_DEPS=(xvfb xauth xdotool imagemagick fonts-dejavu-core)
# And for the package check: the desktop entry's and metainfo's validators, the Debian package's
# tools (dpkg-shlibdeps) and its checker, and what reads the icons' sizes and formats the manual
# page.
TEST_DEPS+=(desktop-file-utils appstream dpkg-dev lintian file groff-base)
# The fuzz build (scripts/fuzz.sh): Debian 12's clang 14 cannot compile the core against
# libstdc++ 12's ranges, clang 16 can; libFuzzer and the sanitizers' runtimes come with it.
FUZZ_DEPS=(clang-16 libclang-rt-16-dev)

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/ensure-deps.sh"

# Configures (only on a fresh build folder) and builds in ./build the targets given, or
# everything without any.
configure_and_build() {
    if [[ ! -f build/CMakeCache.txt ]]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build build --parallel ${1:+--target} "$@"
}
