#!/bin/bash
# The include check run on a small core that breaks each of its rules once: it must fail, naming
# every file and include at fault, and nothing else.
set -u
here=$(dirname "$0")
expected='files/stamp.h: #include "photos.h" reaches lists, which is not below files
pictures/formats/raw.cpp: #include "reader.h" reaches pictures/reading, which is not below pictures/formats
renaming/names.h: a header of that name is in lists as well
session/session.cpp: #include "files/stamp.h" is no header of the core
session/session.cpp: #include "window.h" is no header of the core
stray.cpp: in no folder of the core'"'"'s order'
actual=$("$here/check-includes.sh" "$here/against-grain")
status=$?
if [[ $status != 1 ]]; then
    echo "check-includes.sh ended with $status, not 1"
    exit 1
fi
if [[ $(sort <<<"$actual") != $(sort <<<"$expected") ]]; then
    echo "check-includes.sh said:"
    echo "$actual"
    echo "where it should have said:"
    echo "$expected"
    exit 1
fi
