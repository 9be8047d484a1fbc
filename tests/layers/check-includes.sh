#!/bin/bash
# Checks that every file of the core includes only headers of its own folder or of the folders
# below it, the order in which src/core's libraries link. Each failing include is named with its
# file; the exit status is 1 when there is one.
#
# Usage: check-includes.sh <core folder>   (src/core)
set -u
core=${1:?usage: check-includes.sh <core folder>}

# What each folder may include besides its own headers: the folders below it.
declare -A below=(
    [files]=""
    [pictures]="files"
    [pictures/formats]="pictures files"
    [pictures/reading]="pictures/formats pictures files"
    [lists]="pictures files"
    [renaming]="pictures files"
    [session]="lists renaming pictures/reading pictures/formats pictures files"
)

cd "$core" || exit 2
failed=0
fail() {
    echo "$1"
    failed=1
}

# Headers are included by bare name, so each name must say one folder.
declare -A home=()
while IFS= read -r header; do
    name=${header##*/}
    folder=${header%/*}
    if [[ -n ${home[$name]:-} ]]; then
        fail "$header: a header of that name is in ${home[$name]} as well"
    fi
    home[$name]=$folder
done < <(find . -name '*.h' -printf '%P\n' | sort)

while IFS= read -r file; do
    folder=${file%/*}
    if [[ $folder == "$file" || -z ${below[$folder]+set} ]]; then
        fail "$file: in no folder of the core's order"
        continue
    fi
    while IFS= read -r included; do
        reached=${home[$included]:-}
        if [[ -z $reached ]]; then
            fail "$file: #include \"$included\" is no header of the core"
        elif [[ $reached != "$folder" && " ${below[$folder]} " != *" $reached "* ]]; then
            fail "$file: #include \"$included\" reaches $reached, which is not below $folder"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n' | sort)

exit $failed
