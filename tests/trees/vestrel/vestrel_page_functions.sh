#!/bin/sh
# The manual page names every C-library function the object module needs,
# as nm lists them: a new call into the library shows here until the page
# says so.
set -eu
object=$1
page=$2
missing=""
for name in $(nm -u "$object" | awk '{print $2}'); do
  grep -q "^\.BR* $name\( \|,\|$\)" "$page" || missing="$missing $name"
done
if [ -n "$missing" ]; then
  echo "$page does not name:$missing"
  exit 1
fi
echo "$page names every C-library function of $object"
