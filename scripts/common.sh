# Shared by scripts/run and scripts/test: make sure the packages are there, then configure and
# build one preset. PRESET picks it (debug by default); JOBS caps the parallel build jobs (all
# processors by default).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
preset=${PRESET:-debug}
jobs=${JOBS:-$(nproc)}

ensure_packages() {
  local missing=0 pkg
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing=1; break
    fi
  done < "$here/packages.txt"
  if [ "$missing" -eq 1 ]; then "$here/setup"; fi
}

build_preset() {
  cd "$root"
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset"
  fi
  cmake --build --preset "$preset" -j "$jobs" "$@"
}
