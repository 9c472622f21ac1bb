# Helpers of the install tests: a work folder that is removed even after a failure (its
# copies are made read-only on purpose), a headless run with a fresh home, and checks.

# The runs choose their user directories from HOME unless a case sets these.
unset XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME

# fail MESSAGE: ends the test.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# work_dir DIR: DIR afresh, writable again (and kept for a look) when the test ends.
work_dir() {
  WORK=$1
  [[ -d $WORK ]] && chmod -R u+w "$WORK"
  rm -rf "$WORK"
  mkdir -p "$WORK"
  trap 'chmod -R u+w "$WORK" 2>/dev/null || true' EXIT
}

# run_headless PROGRAM HOME [ARGS...]: the program on the default project for 90 frames,
# from an unrelated folder, with HOME as the user's home and no XDG variables unless the
# caller exported them; standard error goes to $WORK/stderr.txt.
run_headless() {
  local program=$1 home=$2
  shift 2
  mkdir -p "$home" "$WORK/elsewhere"
  (cd "$WORK/elsewhere" && HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$program" --headless --frames 90 --screenshot "$WORK/shot.png" "$@") 2>"$WORK/stderr.txt" ||
    { cat "$WORK/stderr.txt" >&2; fail "$program exited with status $?"; }
  [[ -s $WORK/shot.png ]] || fail "no screenshot from $program"
}

# expect_file PATH: PATH is a file that is not empty.
expect_file() { [[ -s $1 ]] || fail "missing: $1"; }

# expect_glob PATTERN WHAT: some file matches the pattern.
expect_glob() {
  compgen -G "$1" >/dev/null || fail "no $2 ($1)"
}

# expect_user_dirs HOME CACHE CONFIG DATA: a run of a read-only copy left its compiled
# classes and its page program in CACHE, its settings store in CONFIG and the copy of the
# default project in DATA, and the page it played was the user's copy.
expect_user_dirs() {
  local cache=$2/varno config=$3/varno data=$4/varno
  expect_glob "$cache/c123_*" "compiled classes in the cache directory"
  expect_glob "$cache/i123_*varnoUsrtitlecmml.varno" "page program of the user's title page"
  expect_file "$config/Cookies.ini"
  expect_file "$data/Usr/default.varnoprj"
  expect_file "$data/Usr/classes/common/ArcadeGame.varno"
  [[ -w $data/Usr/default.varnoprj ]] || fail "the project copy is not writable"
}
