#!/usr/bin/env bash
# Builds both brands' Debian packages and checks each: what it holds, its desktop entry and
# metainfo by their validators, lintian (no error), and the program run from the package
# extracted into a throw-away root: its version, and a screenshot of the login screen taken
# offscreen against the demo service, with the pictures the package brought. Ends with
# "packages: N passed, M failed"; fails when a check did.
#   tools/check-packages.sh     (the demo service: DEMO_SERVICE, else ./test's build of it)
set -uo pipefail
cd "$(dirname "$0")/.."
demo_service=${DEMO_SERVICE:-build/tools/demo-service/tracker-demo-service}

work=$(mktemp -d)
service_pid=""
finish() {
    if [[ -n "$service_pid" ]]; then
        kill "$service_pid" 2>/dev/null
        wait "$service_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT

passed=0
failed=0
# check NAME COMMAND...: runs the command, its output kept and shown only when it fails.
check() {
    local name=$1
    shift
    if "$@" >"$work/check.out" 2>&1; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        sed 's/^/    /' "$work/check.out"
        failed=$((failed + 1))
    fi
}

# Every file a brand's package must hold.
holds_files() {
    local deb=$1 brand=$2 id=$3
    dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
    local missing=0 path
    for path in usr/bin/$brand usr/share/applications/$id.desktop \
        usr/share/icons/hicolor/scalable/apps/$id.svg \
        usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/$id.png \
        usr/share/metainfo/$id.metainfo.xml usr/share/man/man1/$brand.1.gz \
        usr/share/$brand/images/noSignal.png usr/share/doc/$brand/copyright \
        usr/share/doc/$brand/changelog.gz; do
        if ! grep -qx "\./$path" "$work/contents"; then
            echo "missing: /$path"
            missing=1
        fi
    done
    return $missing
}

# Lintian may warn; an error (E:) fails.
lintian_clean() {
    local output
    output=$(lintian --no-tag-display-limit "$1" 2>&1)
    echo "$output"
    ! grep -q '^E:' <<<"$output"
}

# Starts the demo service on free loopback ports, as ./run does, and sets service_args.
start_service() {
    if [[ ! -x "$demo_service" ]]; then
        echo "no demo service at $demo_service (build tracker-demo-service, or set DEMO_SERVICE)"
        return 1
    fi
    "$demo_service" --http-port 0 --stream-port 0 --snapshot-port 0 --data "$work/service-data" \
        >"$work/service.out" 2>"$work/service.log" &
    service_pid=$!
    local ready="" i
    # The first start on a machine makes the demo clips, which takes a while.
    for i in $(seq 1200); do
        ready=$(grep -m1 '^ready ' "$work/service.out")
        [[ -n "$ready" ]] && break
        kill -0 "$service_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$ready" ]]; then
        echo "the demo service did not get ready:"
        cat "$work/service.log"
        return 1
    fi
    local http stream snapshot
    read -r http stream snapshot < <(sed -E 's/ready http=([0-9]+) stream=([0-9]+) snapshot=([0-9]+)/\1 \2 \3/' <<<"$ready")
    service_args=(--service-url "http://127.0.0.1:$http/" --directions-url "http://127.0.0.1:$http/"
        --stream-host 127.0.0.1 --stream-port "$stream" --snapshot-port "$snapshot"
        --tile-url "http://127.0.0.1:$http/tiles/{z}/{x}/{y}.png" --tile-attribution "Demo streets"
        --push-url "http://127.0.0.1:$http/")
}

# The program as the package installs it, run from a throw-away root: the desktop entry it
# names, its version, and the login screen's picture written offscreen; its log must name
# the root's pictures.
runs_extracted() {
    local deb=$1 brand=$2 id=$3
    local root="$work/root-$brand" home="$work/home-$brand"
    mkdir -p "$root" "$home"
    mkdir -m 700 "$home/runtime"
    dpkg-deb -x "$deb" "$root" || return 1
    # Wayland's app_id, which the program gives, is the desktop entry's name.
    if ! grep -qaF "$id" "$root/usr/bin/$brand"; then
        echo "the program does not name its desktop entry $id"
        return 1
    fi
    local version
    version=$("$root/usr/bin/$brand" --version) || return 1
    if [[ "$version" != "$brand $(dpkg-deb -f "$deb" Version)" ]]; then
        echo "--version says \"$version\""
        return 1
    fi
    [[ -n "${service_args+set}" ]] || start_service || return 1
    local shot="$work/$brand-login.png"
    printf '%s\n' 'wait-for "screen: ViewController" 30' "screenshot $shot" >"$work/login.txt"
    env QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus \
        HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
        "$root/usr/bin/$brand" "${service_args[@]}" --data-dir "$home/app-data" \
        --log-file "$work/$brand.log" --script "$work/login.txt" >/dev/null || return 1
    if ! grep -qF "Images from $root/usr/share/$brand/images" "$work/$brand.log"; then
        echo "the program did not use the package's pictures:"
        grep 'Images from' "$work/$brand.log"
        return 1
    fi
    if ! file "$shot" | grep -q 'PNG image data'; then
        echo "no screenshot written"
        return 1
    fi
}

echo "Building the packages"
if ! debs=$(tools/build-packages.sh "$work/packages"); then
    echo "FAIL building the packages"
    echo "packages: 0 passed, 1 failed"
    exit 1
fi
declare -A app_ids=([wendle]=example.wendle.Wendle [tessaro]=example.tessaro.Tessaro)
for brand in wendle tessaro; do
    deb=$(grep "/${brand}_[^/]*\.deb$" <<<"$debs")
    id=${app_ids[$brand]}
    if [[ -z "$deb" ]]; then
        echo "FAIL $brand: no package"
        failed=$((failed + 1))
        continue
    fi
    check "$brand: contents" holds_files "$deb" "$brand" "$id"
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" ./usr/share/applications ./usr/share/metainfo
    check "$brand: desktop-file-validate" desktop-file-validate "$work/usr/share/applications/$id.desktop"
    check "$brand: appstreamcli validate" appstreamcli validate --no-net "$work/usr/share/metainfo/$id.metainfo.xml"
    check "$brand: lintian" lintian_clean "$deb"
    check "$brand: runs from the extracted package" runs_extracted "$deb" "$brand" "$id"
done
echo "packages: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
