#!/bin/sh
# Runs a link command (CMake's linker launcher for the Windows build) with
# every path inside this checkout made relative to the folder it runs in,
# response files included. MinGW's ld orders the import table by the paths of
# the import libraries, so an absolute path there would make the executable
# depend on where the checkout lies.
checkout="$(cd "$(dirname "$0")/.." && pwd)"
relative="$(realpath --relative-to=. "$checkout")"
temporary="$(mktemp -d)"
trap 'rm -rf "$temporary"' EXIT
count=0
for word in "$@"; do
  shift
  case "$word" in
    "$checkout"/*) word="$relative/${word#"$checkout"/}" ;;
    @*)
      count=$((count + 1))
      # awk's index() matches the path literally, as the case above does: a
      # regular expression would read "[", "." or "*" in it as patterns.
      from="$checkout/" to="$relative/" awk '{
        rest = $0; out = ""
        while ((at = index(rest, ENVIRON["from"])) > 0) {
          out = out substr(rest, 1, at - 1) ENVIRON["to"]; rest = substr(rest, at + length(ENVIRON["from"]))
        }
        print out rest
      }' "${word#@}" > "$temporary/$count.rsp"
      word="@$temporary/$count.rsp"
      ;;
  esac
  set -- "$@" "$word"
done
"$@"
