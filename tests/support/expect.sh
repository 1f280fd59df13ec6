# Sourced by the command-line tests: counts failures in `failures`.
failures=0

# expect NAME STATUS PATTERN COMMAND...: the command ends with STATUS and its
# standard output and error together match the extended regular expression.
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  local output actual
  output=$("$@" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -Eq -- "$pattern" <<<"$output"; then
    echo "FAIL $name: status $actual (expected $status), output:"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
