#!/bin/sh
# Runs the program as WebKitWebDriver's browser and records its exit code for the test.
"$SCRIBOLT_BINARY" "$@"
code=$?
echo "$code" > "$SCRIBOLT_EXIT_FILE"
exit "$code"
