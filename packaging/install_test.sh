#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree as a
# desktop and a package would use it: the three programs and nothing else,
# valid desktop entries with their icons at every size, valid AppStream data,
# the workspace file type, manual pages, --version, --help, the message
# without a display, and the README's solve-cli line run as written.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION VELNA_ID SOLVE_ID MIME_TYPE SIZES...
set -u
build=$1 source=$2 version=$3 velna=$4 solve=$5 mime=$6
shift 6
sizes=("$@")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1; then
  cat "$root/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
usr=$root/dest/usr
share=$usr/share

# Only the programs and their desktop data; no tests, tools or benchmarks.
listing() { (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%f ' | tr ' ' '\n' | sort | tr '\n' ' '); }
[[ $(listing "$root/dest") == "usr " ]] || fail "DESTDIR holds: $(listing "$root/dest")"
[[ $(listing "$usr") == "bin share " ]] || fail "usr/ holds: $(listing "$usr")"
[[ $(listing "$usr/bin") == "solve solve-cli velna-elimination " ]] ||
  fail "bin/ holds: $(listing "$usr/bin")"
[[ $(listing "$share") == "applications icons man metainfo mime " ]] ||
  fail "share/ holds: $(listing "$share")"

key() { sed -n "s/^$2=//p" "$1"; }

for id in "$velna" "$solve"; do
  entry=$share/applications/$id.desktop
  if [[ ! -f $entry ]]; then
    fail "no desktop entry $id.desktop"
    continue
  fi
  # Hints are advice; errors and warnings are faults.
  report=$(desktop-file-validate "$entry" 2>&1)
  if [[ $? -ne 0 ]] || grep -q -e 'error:' -e 'warning:' <<<"$report"; then
    fail "desktop-file-validate $id.desktop: $report"
  fi
  program=$(key "$entry" Exec | cut -d' ' -f1)
  [[ -x $usr/bin/$program ]] || fail "$id.desktop starts \"$program\", which is not installed"
  [[ $(key "$entry" Icon) == "$id" ]] || fail "$id.desktop names the icon $(key "$entry" Icon)"
  [[ $(key "$entry" Categories) == "Education;Science;Math;" ]] ||
    fail "$id.desktop: Categories=$(key "$entry" Categories)"
  [[ -n $(key "$entry" StartupWMClass) ]] || fail "$id.desktop has no StartupWMClass"
  for size in "${sizes[@]}"; do
    icon=$share/icons/hicolor/${size}x$size/apps/$id.png
    if [[ ! -f $icon ]]; then
      fail "no ${size}px icon for $id"
    elif ! file "$icon" | grep -q "PNG image data, $size x $size,"; then
      fail "$icon is not $size x $size: $(file -b "$icon")"
    fi
  done

  data=$share/metainfo/$id.metainfo.xml
  if [[ ! -f $data ]]; then
    fail "no AppStream data for $id"
    continue
  fi
  report=$(appstreamcli validate --no-net "$data" 2>&1) || fail "appstreamcli validate $id: $report"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$data" ||
    fail "$id.metainfo.xml does not launch $id.desktop"
  grep -q "<release version=\"$version\"" "$data" || fail "$id.metainfo.xml lacks release $version"
done

# The workspace type: the workbench opens it, and *.vln files get it.
grep -q "^MimeType=.*$mime;" "$share/applications/$velna.desktop" ||
  fail "the workbench's entry does not open $mime"
cp -r "$share/mime" "$root/mime"
if update-mime-database "$root/mime" >/dev/null 2>&1; then
  grep -qx "50:$mime:\*.vln" "$root/mime/globs2" || fail "no *.vln glob for $mime"
  grep -aq "$mime" "$root/mime/magic" || fail "no magic for $mime"
else
  fail "update-mime-database rejects the MIME package"
fi

for page in velna-elimination solve solve-cli; do
  man=$share/man/man1/$page.1
  if [[ ! -f $man ]]; then
    fail "no manual page $page.1"
    continue
  fi
  warnings=$(groff -man -ww -z -Tutf8 "$man" 2>&1)
  [[ -z $warnings ]] || fail "$page.1: $warnings"
  grep -q "^\.TH .* \"$page $version\"" "$man" || fail "$page.1 does not carry version $version"
done

for program in velna-elimination solve solve-cli; do
  out=$(timeout 20 "$usr/bin/$program" --version 2>&1)
  [[ $? -eq 0 && $out == "$program $version" ]] || fail "$program --version: $out"
done

# A bad argument is a usage error, status 2, with the program's name.
mkdir -m 700 "$root/runtime"
for program in velna-elimination solve; do
  timeout 20 env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$root/runtime" \
    "$usr/bin/$program" --bogus >"$root/out" 2>"$root/err"
  status=$?
  [[ $status -eq 2 && ! -s $root/out && $(head -1 "$root/err") == "$program: unknown option --bogus" ]] ||
    fail "$program --bogus: status $status, output: $(cat "$root/out" "$root/err")"
done

line="cannot open a display: set DISPLAY, or use solve-cli"
for program in velna-elimination solve; do
  out=$(timeout 20 "$usr/bin/$program" --help 2>&1)
  [[ $? -eq 0 && $out == Usage:* ]] || fail "$program --help: $out"
  # No display at all, and one that cannot be reached.
  for display in "-u DISPLAY" "DISPLAY=:9999"; do
    # shellcheck disable=SC2086  # the setting is two words or one
    timeout 20 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $display \
      "$usr/bin/$program" >"$root/out" 2>"$root/err"
    status=$?
    [[ $status -eq 1 && ! -s $root/out && $(cat "$root/err") == "$line" ]] ||
      fail "$program with $display: status $status, output: $(cat "$root/out" "$root/err")"
  done
done

# The README's solve-cli example, as written, on the files in examples/.
readme_line=$(grep -m1 -E '^    solve-cli [0-9]+ examples/' "$source/README.md" | sed 's/#.*//')
if [[ -z $readme_line ]]; then
  fail "the README has no solve-cli line on examples/"
else
  mkdir "$root/readme" && cp -r "$source/examples" "$root/readme/"
  out=$(cd "$root/readme" && PATH=$usr/bin:$PATH bash -c "$readme_line" 2>&1)
  [[ $? -eq 0 ]] || fail "the README's line \"$readme_line\": $out"
fi

[[ $failures -eq 0 ]] && echo "install tree: all checks passed"
exit $((failures > 0))
